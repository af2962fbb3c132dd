// Subdivision weights tag: a Float32 weight per point and four edge weights per polygon.
#pragma once

#include "veriri/basetag.h"

// Asks a tag for its subdivision weights (MSG_GETSUBDIVISIONWEIGHTS); true when answered.
Bool GetSubdivisionWeights(BaseTag* tag, SubdivisionWeightsRecord& record);

class SubdivisionWeightTag : public BaseTag
{
  // Host objects are made only through the fallible allocator.
  template <typename T, typename... ARGS>
  friend T* HostNew(ARGS&&... args);

public:
  ~SubdivisionWeightTag() override;

  // Answers MSG_GETSUBDIVISIONWEIGHTS with a SubdivisionWeightsRecord and follows count changes.
  Bool Message(Int32 id, void* data = nullptr) override;
  Bool FollowsCountChange(Int32 id) const override { return id == MSG_POINTS_CHANGED || id == MSG_POLYGONS_CHANGED; }
  // Number of points the weights cover.
  Int32 GetElementCount() const override { return _pointCount; }
  // Point weights (Float32 per point), null when there are no points.
  Float32* GetPointWeights() { return _pointWeights; }
  const Float32* GetPointWeights() const { return _pointWeights; }
  // Edge weights (four Float32 per polygon), null when there are no polygons.
  Float32* GetEdgeWeights() { return _edgeWeights; }
  const Float32* GetEdgeWeights() const { return _edgeWeights; }
  // Number of polygons the edge weights cover.
  Int32 GetPolygonCount() const { return _polygonCount; }
  // Sizes both arrays (kept values, zero-filled new ones); false when memory runs out.
  Bool Resize(Int32 pointCount, Int32 polygonCount);
  // Stored form: point count, polygon count, the point weights, then the edge weights.
  Bool WriteTagData(FileStream& stream) const override;
  // Reads the stored form (level 0 only); false with the tag unchanged when damaged.
  Bool ReadTagData(FileStream& stream, Int32 level) override;

protected:
  friend class BaseTag;
  SubdivisionWeightTag() : BaseTag(Tsds) {}
  Bool CopyDataTo(BaseTag* dest) const override;

private:
  Int32 _pointCount = 0;
  Int32 _polygonCount = 0;
  Float32* _pointWeights = nullptr;
  Float32* _edgeWeights = nullptr;
};
