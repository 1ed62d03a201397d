#pragma once
// Live operator-new allocations of the test binary (see live_allocations.cpp); -1 in builds
// where they are not counted.
namespace VQ::Test {
long LiveAllocations();
}
