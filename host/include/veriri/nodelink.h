// Weak link to a host node: answers null once the node is freed.
#pragma once

#include "veriri/types.h"

class BaseList2D;

class NodeLink
{
public:
  // Allocates a link that points at nothing; null when memory runs out.
  static NodeLink* Alloc();
  // Frees a link (null is fine) and clears the caller's pointer.
  static void Free(NodeLink*& link);

  // Points the link at node, or at nothing for null.
  void SetLink(BaseList2D* node);
  // The linked node, or null when none is set or it was freed.
  BaseList2D* GetLink() const;

  NodeLink() = default;
  ~NodeLink();
  NodeLink(const NodeLink&) = delete;
  NodeLink& operator=(const NodeLink&) = delete;

private:
  friend class BaseList2D;
  BaseList2D* _node = nullptr;
  NodeLink* _prevLink = nullptr;
  NodeLink* _nextLink = nullptr;
};
