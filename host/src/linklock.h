// The lock that guards every node's list of weak links.
#pragma once

#include <mutex>

// The one mutex for link list changes and reads.
std::mutex& LinkListMutex();
