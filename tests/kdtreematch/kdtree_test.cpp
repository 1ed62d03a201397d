/*
 * Checks the parts of a kd-tree feature matcher from the bottom up: the priority queue, median
 * selection, descriptor distance, tree build and nearest-neighbour search, then matching across
 * whole image sets. Inputs come from generators with fixed seeds, so a failure repeats on the next
 * run. The lower-level tests compare against a plain reference such as a sort, a brute-force scan
 * or a simple sum. The matching tests instead plant descriptors whose right partner is known and
 * read it back through the coordinates, which serve as identity tags.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "kdtreematch/kdtree.h"
#include "kdtreematch/kdtree_match.h"
#include "kdtreematch/minpq.h"

namespace {

using namespace VQ::KdTree;

// The result carries no image number here; the tests put that on the ImageFeatureSet that holds
// the feature. The length always follows the descriptor, so the two cannot disagree.
SiftFeature Feature(double x, double y, const std::vector<double>& d) {
  SiftFeature f;
  f.x = x;
  f.y = y;
  f.descriptor = d;
  f.length = static_cast<int>(d.size());
  return f;
}

std::vector<double> RandomDescriptor(std::mt19937& rng, int n = 128) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> d(static_cast<std::size_t>(n));
  for (double& v : d) v = u(rng);
  return d;
}

TEST(MinPq, PopsInKeyOrderAndGrows) {
  MinPriorityQueue* q = minpq_create();
  ASSERT_NE(q, nullptr);
  std::mt19937 rng(1);
  // Sized up front because the queue holds raw pointers into items; growing that vector during the
  // pushes would leave them dangling.
  std::vector<int> keys(2000);
  std::vector<int> items(2000);
  for (int i = 0; i < 2000; ++i) {
    keys[static_cast<std::size_t>(i)] = static_cast<int>(rng() % 500);
    // The item repeats its key, so the popped value shows which key came out.
    items[static_cast<std::size_t>(i)] = keys[static_cast<std::size_t>(i)];
    ASSERT_EQ(minpq_push(q, &items[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(i)]), 0);
  }
  EXPECT_GE(q->capacity, 2000);
  int last = -1;
  for (int i = 0; i < 2000; ++i) {
    auto* v = static_cast<int*>(minpq_pop_min(q));
    ASSERT_NE(v, nullptr);
    // With 2000 keys drawn from 500 values there must be duplicates, so the order is
    // non-decreasing rather than strictly rising.
    EXPECT_GE(*v, last);
    last = *v;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(minpq_pop_min(q), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning: PQ empty"), std::string::npos);
  // Takes the address of the pointer so that it can reset the caller's copy to null.
  minpq_destroy(&q);
  EXPECT_EQ(q, nullptr);
}

TEST(SelectKth, FindsTheLowerMedian) {
  std::mt19937 rng(2);
  // The rank (n - 1) / 2 counts from zero and rounds down: n = 2 gives rank 0, the smaller of the
  // two, and n = 26 gives rank 12. Values below 50 make ties likely in the larger runs.
  for (int n : {1, 2, 5, 7, 26, 101}) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = static_cast<double>(rng() % 50);
    // Copied before the call, because the selection gets a mutable pointer to v and the reference
    // must not depend on what it leaves there.
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(select_kth_smallest(v.data(), n, (n - 1) / 2), sorted[static_cast<std::size_t>((n - 1) / 2)]) << n;
  }
}

// The descriptors differ by 3 in one column and 4 in the other, so the distance is sqrt(9 + 16) =
// 5. Unequal lengths give DBL_MAX, which ranks such a pair behind any real distance.
TEST(FeatureDistance, EuclideanAndLargestForDifferentLengths) {
  KdFeature a{}, b{};
  a.length = b.length = 2;
  a.descriptor[0] = 3;
  b.descriptor[1] = 4;
  EXPECT_DOUBLE_EQ(feature_distance(&a, &b), 5.0);
  b.length = 3;
  EXPECT_EQ(feature_distance(&a, &b), DBL_MAX);
}

// With a budget above the leaf count the best-bin-first search is exact.
TEST(KdTreeNearest, AgreesWithBruteForceWithLargeBudget) {
  std::mt19937 rng(3);
  const int n = 400;
  std::vector<KdFeature> recs(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    KdFeature& r = recs[static_cast<std::size_t>(i)];
    const auto d = RandomDescriptor(rng, 16);
    std::fill(std::begin(r.descriptor), std::end(r.descriptor), 0.0);
    std::copy(d.begin(), d.end(), r.descriptor);
    r.length = 16;
    // Records rotate through three images because the search must pass over records of the query's
    // own image; the brute-force list below leaves them out in the same way.
    r.image = i % 3;
  }
  KdTreeNode* root = kdtree_build(recs.data(), n);
  ASSERT_NE(root, nullptr);
  for (int qi = 0; qi < 40; ++qi) {
    KdFeature q{};
    const auto d = RandomDescriptor(rng, 16);
    std::copy(d.begin(), d.end(), q.descriptor);
    q.length = 16;
    q.image = qi % 3;
    KdFeature** nb = nullptr;
    ASSERT_EQ(kdtree_nearest(root, &q, 2, &nb, 100000), 2);
    std::vector<std::pair<double, const KdFeature*>> all;
    for (const auto& r : recs)
      if (r.image != q.image) all.push_back({feature_distance(&q, &r), &r});
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Compared by address: the neighbours point into recs itself, so that vector must stay in
    // place for as long as the tree or its results are in use.
    EXPECT_EQ(nb[0], all[0].second) << qi;
    EXPECT_EQ(nb[1], all[1].second) << qi;
    // The search allocates the neighbour array and the caller releases it with free; the records
    // it points to are not the caller's to free.
    std::free(nb);
  }
  kdtree_free(root);
}

// The split statistics are summed per column in run order, to the bit, whatever columns the
// range holds: whole register blocks, a tail, or fewer than one block.
TEST(KdTreeBuild, ColumnMomentsAreThoseOfThePlainRunOrderSums) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 255);
  const int n = 1001;
  std::vector<KdFeature> records(static_cast<std::size_t>(n));
  for (KdFeature& r : records) {
    r.length = kDescriptorCapacity;
    for (double& v : r.descriptor) v = u(rng);
  }
  std::vector<int> run(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) run[static_cast<std::size_t>(i)] = i;
  // A shuffled index run makes the summing order differ from storage order. Floating-point sums
  // depend on order, so an implementation that walked the records directly could differ in the
  // last bits.
  std::shuffle(run.begin(), run.end(), rng);
  // Column ranges are half open: {7, 8, 16} means seven records and columns 8 to 15. The
  // single-record case must give a squared deviation of exactly zero.
  const struct { int count, j0, j1; } cases[] = {{n, 0, 128}, {n, 3, 125}, {7, 8, 16},
                                                {1, 0, 5}, {n, 120, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " records, columns " + std::to_string(c.j0) + ".." +
                 std::to_string(c.j1));
    // Neither a mean of values from 0 to 255 nor a sum of squares can be negative, so -1 marks an
    // untouched column. It also shows that results replace the old content instead of being added
    // to it.
    std::vector<double> mean(128, -1.0), var(128, -1.0);
    detail::AddMomentsOf(records.data(), run.data(), c.count, c.j0, c.j1, mean.data(),
                         var.data());
    for (int j = 0; j < 128; ++j) {
      if (j < c.j0 || j >= c.j1) {  // columns outside the range are left alone
        EXPECT_EQ(mean[static_cast<std::size_t>(j)], -1.0) << j;
        continue;
      }
      const auto value = [&](int i) {
        return records[static_cast<std::size_t>(run[static_cast<std::size_t>(i)])].descriptor[j];
      };
      // The mean has to be finished before the second pass can use it. q stays a sum of squared
      // deviations and is not divided by the count.
      double m = 0.0, q = 0.0;
      for (int i = 0; i < c.count; ++i) m += value(i);
      m /= c.count;
      for (int i = 0; i < c.count; ++i) {
        const double e = value(i) - m;
        q += e * e;
      }
      EXPECT_EQ(mean[static_cast<std::size_t>(j)], m) << j;
      EXPECT_EQ(var[static_cast<std::size_t>(j)], q) << j;
    }
  }
}

// When no column varies there is nothing to split on, so all ten records stay in the root. An
// empty input returns null and reports it on stderr.
TEST(KdTreeBuild, IdenticalDescriptorsMakeTheRootALeaf) {
  std::vector<KdFeature> recs(10);
  for (auto& r : recs) {
    std::fill(std::begin(r.descriptor), std::end(r.descriptor), 7.0);
    r.length = 128;
  }
  KdTreeNode* root = kdtree_build(recs.data(), 10);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->leaf);
  EXPECT_EQ(root->count, 10);
  kdtree_free(root);
  testing::internal::CaptureStderr();
  EXPECT_EQ(kdtree_build(nullptr, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no features"), std::string::npos);
}

TEST(MatchFeatures, EmptyListIsRefused) {
  std::vector<ImageMatch> m;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(MatchFeaturesKdTree({}, m, 100, 100));
  EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
}

// Finding no matches still counts as success, unlike an empty list of sets. Neighbours must come
// from another image, and here there is none.
TEST(MatchFeatures, OneImageMatchesNothing) {
  std::mt19937 rng(4);
  ImageFeatureSet s;
  for (int i = 0; i < 20; ++i) s.features.push_back(Feature(50, 50, RandomDescriptor(rng)));
  std::vector<ImageMatch> m;
  EXPECT_TRUE(MatchFeaturesKdTree({s}, m, 100, 100));
  EXPECT_TRUE(m.empty());
}

// Image 1 holds a near copy of image 0's descriptors (plus clutter); image 0 is queried by
// image 1 or the reverse; either way pairs come out as (0, 1).
TEST(MatchFeatures, FindsCopiesOrderedAndUnique) {
  std::mt19937 rng(5);
  std::normal_distribution<double> noise(0, 0.002);
  ImageFeatureSet a, b;
  a.image = 0;
  b.image = 1;
  for (int i = 0; i < 200; ++i) {
    const auto d = RandomDescriptor(rng);
    auto e = d;
    for (double& v : e) v += noise(rng);
    a.features.push_back(Feature(10 + i * 0.4, 20, d));
    // The copy sits 20 to the right of its partner, which identifies a true match. Copies run past
    // the 97 percent limit from i = 168 (x = 97.2), so at most 168 of the 200 pairs can match, and
    // the bound of 150 below leaves some slack.
    b.features.push_back(Feature(30 + i * 0.4, 40, e));
  }
  std::vector<ImageMatch> m;
  // The sets are passed in reverse, so the order (0, 1) in the results must come from the image
  // numbers and not from list position.
  ASSERT_TRUE(MatchFeaturesKdTree({b, a}, m, 100, 100));
  EXPECT_GE(m.size(), 150u);
  std::set<double> used1, used2;
  for (const auto& x : m) {
    EXPECT_EQ(x.image1, 0);
    EXPECT_EQ(x.image2, 1);
    EXPECT_FALSE(x.user_flag);
    EXPECT_EQ(x.weight, 1.0f);
    EXPECT_NEAR(x.x2 - x.x1, 20.0, 1e-9);  // the copy's own partner
    // Each feature in a set has its own x, so a failed insert means that a feature was used in two
    // matches.
    EXPECT_TRUE(used1.insert(x.x1).second);
    EXPECT_TRUE(used2.insert(x.x2).second);
  }
}

// Each feature sees two neighbours at distance 0, one in each other image. The nearest is no
// better than the second, so the match is ambiguous and dropped.
TEST(MatchFeatures, EqualNeighboursFailTheRatio) {
  std::mt19937 rng(6);
  const auto d = RandomDescriptor(rng);
  ImageFeatureSet a, b, c;
  a.image = 0;
  b.image = 1;
  c.image = 2;
  a.features.push_back(Feature(50, 50, d));
  b.features.push_back(Feature(50, 50, d));
  c.features.push_back(Feature(50, 50, d));
  std::vector<ImageMatch> m;
  MatchFeaturesKdTree({a, b, c}, m, 100, 100);
  EXPECT_TRUE(m.empty());
}

// All 400 pairs are exact copies and would qualify, so only the cap reduces them to 300. They
// share one position, which shows that equal coordinates alone do not make matches duplicates.
TEST(MatchFeatures, CapsEachPairAt300) {
  std::mt19937 rng(7);
  ImageFeatureSet a, b;
  a.image = 0;
  b.image = 1;
  for (int i = 0; i < 400; ++i) {
    const auto d = RandomDescriptor(rng);
    a.features.push_back(Feature(50, 50, d));
    b.features.push_back(Feature(50, 50, d));
  }
  std::vector<ImageMatch> m;
  MatchFeaturesKdTree({a, b}, m, 100, 100);
  EXPECT_EQ(m.size(), 300u);
}

// Enough features for the build's and the search's work side by side: the matches on several
// threads are those of one thread, in the same order, and the same from spans of the sets.
TEST(MatchFeatures, SameMatchesOnAnyThreadCount) {
  std::mt19937 rng(8);
  std::normal_distribution<double> noise(0, 0.01);
  std::uniform_real_distribution<double> at(5, 95);
  constexpr int kPhotos = 20;
  std::vector<ImageFeatureSet> sets(kPhotos);
  for (int k = 0; k < kPhotos; ++k) sets[static_cast<size_t>(k)].image = k;
  constexpr int kPoints = 10000;
  for (int i = 0; i < kPoints; ++i) {
    // Each point in two neighbouring photos, each copy a little off; x tells the point.
    const auto d = RandomDescriptor(rng);
    // Photos form a ring: point 19 goes to photos 19 and 0. Each photo receives 1000 features and
    // each neighbouring pair shares 500 points, so the cap of 300 limits right matches to 6000
    // over the 20 pairs.
    for (int k : {i % kPhotos, (i + 1) % kPhotos}) {
      auto e = d;
      for (double& v : e) v = std::max(0.0, v + noise(rng));
      sets[static_cast<size_t>(k)].features.push_back(
          Feature(5.0 + 90.0 * i / kPoints, at(rng), e));
    }
  }
  auto match = [&](int threads, bool spans) {
    // The OpenMP thread count is global state, so it is restored afterwards for later code.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    std::vector<ImageMatch> m;
    if (spans) {
      std::vector<FeatureSpan> views;
      // The spans borrow the feature arrays of sets, which must stay unchanged until the matching
      // call returns.
      for (const ImageFeatureSet& s : sets)
        views.push_back({s.image, s.features.data(), s.features.size()});
      MatchFeatureSpansKdTree(views, m, 100, 100);
    } else {
      MatchFeaturesKdTree(sets, m, 100, 100);
    }
    omp_set_num_threads(saved);
    return m;
  };
  const std::vector<ImageMatch> one = match(1, false);
  ASSERT_GT(one.size(), 3000u);
  // Exact comparison works because both copies compute x from the same i by the same expression.
  const auto right = std::count_if(one.begin(), one.end(),
                                   [](const ImageMatch& m) { return m.x1 == m.x2; });
  EXPECT_GT(right, static_cast<long>(one.size() * 99 / 100)) << "matches of one point's copies";
  for (int threads : {3, 8}) {
    for (bool spans : {false, true}) {
      const std::vector<ImageMatch> many = match(threads, spans);
      ASSERT_EQ(many.size(), one.size()) << threads << " threads";
      for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(many[i].image1, one[i].image1) << threads << " threads, match " << i;
        ASSERT_EQ(many[i].image2, one[i].image2) << threads << " threads, match " << i;
        ASSERT_EQ(many[i].x1, one[i].x1) << threads << " threads, match " << i;
        // x1 tells which point was matched and y2, drawn separately per copy, tells which copy.
        ASSERT_EQ(many[i].y2, one[i].y2) << threads << " threads, match " << i;
      }
    }
  }
}

struct BorderCase {
  const char* name;
  double x, y;
  bool inside;
};
class Border : public ::testing::TestWithParam<BorderCase> {};

// The last two arguments are height, then width. For 500 by 1000 the limits are about 30 and 970
// in x, 15 and 485 in y, and a point on a limit passes. Swapping the points shows that both ends
// of a match are checked.
TEST_P(Border, ThreeAndNinetySevenPercentPass) {
  const BorderCase& c = GetParam();
  KdFeature p{}, centre{};
  p.x = c.x;
  p.y = c.y;
  centre.x = 500;
  centre.y = 250;
  EXPECT_EQ(MatchInsideBorder(p, centre, 500, 1000), c.inside);
  EXPECT_EQ(MatchInsideBorder(centre, p, 500, 1000), c.inside);
}
INSTANTIATE_TEST_SUITE_P(
    All, Border,
    ::testing::Values(BorderCase{"Left3", 1000 * 0.03f, 250, true},
                      BorderCase{"JustLeft", 29.99, 250, false},
                      BorderCase{"Right97", 1000 * 0.97f, 250, true},
                      BorderCase{"JustRight", 970.01, 250, false},
                      BorderCase{"Top3", 500, 500 * 0.03f, true},
                      BorderCase{"JustAbove", 500, 14.99, false},
                      BorderCase{"Bottom97", 500, 500 * 0.97f, true},
                      BorderCase{"JustBelow", 500, 485.01, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(MatchFeatures, BorderPointsAreNotMatched) {
  std::mt19937 rng(8);
  const auto d = RandomDescriptor(rng);
  ImageFeatureSet a, b;
  a.image = 0;
  b.image = 1;
  a.features.push_back(Feature(1, 50, d));
  b.features.push_back(Feature(50, 50, d));
  // Gives the query from image 0 a distant second neighbour, so the exact copy stands out clearly.
  // What rules the match out is x = 1, left of the limit at 3.
  b.features.push_back(Feature(50, 50, RandomDescriptor(rng)));
  std::vector<ImageMatch> m;
  MatchFeaturesKdTree({a, b}, m, 100, 100);
  EXPECT_TRUE(m.empty());
}

}  // namespace
