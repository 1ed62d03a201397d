/*
 * Solves one gain per photo and channel from pair counts and mean colours. Solve runs
 * SolveGainChannel for each channel; that builds a small linear system, forms its normal equations
 * with MultiplyMatrices and inverts them with InvertMatrix. Only stepGains is written by a solve,
 * while the accumulated gains are left to the caller. Allocate must come first, and it discards
 * whatever an earlier job left behind.
 */
#include "render/color/gain_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace VQ::Render {

namespace {

// The pull towards 1 is the float just below 100 (bit pattern 0x42C7FFFF).
float GainPullWeight() {
  const uint32_t bitsOfBeta = 0x42C7FFFFu;
  float beta = 0;
  std::memcpy(&beta, &bitsOfBeta, sizeof beta);
  return beta;
}

}  // namespace

void GainSolver::Allocate(int n) {
  if (n <= 0) throw std::invalid_argument("GainSolver::Allocate: no photos");
  Release();
  imageCount = n;
  pairSamples.resize(std::size_t(n));
  for (auto& row : pairSamples) row.resize(std::size_t(n));
  const std::size_t nn = std::size_t(n) * std::size_t(n);
  pairCounts.assign(nn, 0.0f);
  for (int c = 0; c < 3; ++c) {
    meanColors[c].assign(nn, 0.0f);
    stepGains[c].assign(std::size_t(n), 1.0f);
    gains[c].assign(std::size_t(n), 1.0f);
    spareGains[c].assign(std::size_t(n), 0.0f);
  }
}

bool GainSolver::Solve(int bits) {
  if (imageCount <= 0 || pairCounts.size() != std::size_t(imageCount) * imageCount)
    throw std::logic_error("GainSolver::Solve: solver not allocated");
  // The channels are independent, so when a later one fails the earlier ones already hold their
  // new step gains.
  for (int c = 0; c < 3; ++c)
    if (!SolveGainChannel(imageCount, pairCounts.data(), meanColors[c].data(),
                          stepGains[c].data(), bits))
      return false;
  return true;
}

void GainSolver::Release() {
  for (int c = 0; c < 3; ++c) {
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<float>().swap(meanColors[c]);
    std::vector<float>().swap(stepGains[c]);
    std::vector<float>().swap(gains[c]);
    std::vector<float>().swap(spareGains[c]);
  }
  std::vector<float>().swap(pairCounts);
  for (auto& row : pairSamples)
    for (auto& list : row) list.reset();
  decltype(pairSamples)().swap(pairSamples);
  imageCount = 0;
}

bool SolveGainChannel(int n, const float* counts, const float* means, float* g, int bits) {
  if (bits != 8 && bits != 16)
    throw std::invalid_argument("SolveGainChannel: sample depth must be 8 or 16 bits");
  if (n <= 0) return false;
  const std::size_t nn = std::size_t(n) * std::size_t(n);
  std::vector<float> a(nn, 0.0f), b(std::size_t(n), 0.0f);
  // Zeroed before any work, so that every failure below leaves zeros and not old gains.
  std::fill(g, g + n, 0.0f);

  // 512 for 8 bits and 131072 for 16. A mean of 200 at 8 bits and one of 51200 at 16 bits both
  // scale to 100, so one pair of weights serves both depths.
  const float s = float(1 << (bits + 1));
  auto scaled = [&](int i, int j) { return means[i * n + j] * 256.0f / s; };
  const float alpha = 0.01f;
  const float beta = GainPullWeight();

  // Each pair adds to row i. With 10 samples and scaled means of 100 for i and 50 for j, the
  // diagonal gets about 2000 from the pull and 2000 from the colours, entry j gets -1000 and b
  // about 2000: 4000 gi - 1000 gj = 2000. A photo whose counts are all zero leaves an empty row
  // and column, and the inversion then fails.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const float nij = counts[i * n + j];
      a[i * n + i] += 2.0f * nij * beta;
      b[i] += 2.0f * nij * beta;
      if (j != i) {
        const float iij = scaled(i, j);
        a[i * n + i] += 2.0f * nij * (iij * iij) * alpha;
        a[i * n + j] -= scaled(j, i) * 2.0f * nij * iij * alpha;
      }
    }
  }

  std::vector<float> at(nn);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) at[j * n + i] = a[i * n + j];
  std::vector<float> m(nn);
  MultiplyMatrices(at.data(), a.data(), n, n, n, m.data());
  if (!InvertMatrix(m.data(), n)) return false;
  std::vector<float> e(static_cast<std::size_t>(n));
  MultiplyMatrices(at.data(), b.data(), n, n, 1, e.data());
  MultiplyMatrices(m.data(), e.data(), n, n, 1, g);
  return true;
}

void MultiplyMatrices(const float* a, const float* b, int rows, int inner, int cols,
                      float* out) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < inner; ++k) sum += a[r * inner + k] * b[k * cols + c];
      out[r * cols + c] = sum;
    }
}

int InvertMatrix(float* m, int n) {
  std::vector<int> pivotRow(std::size_t(n > 0 ? n : 0)), pivotCol(pivotRow.size());
  auto at = [m, n](int i, int j) -> float& { return m[i * n + j]; };
  for (int k = 0; k < n; ++k) {
    // The strict comparison with 0 passes over zeros and NaN alike, so found stays false when
    // nothing else is left.
    float best = 0.0f;
    int br = k, bc = k;
    bool found = false;
    for (int i = k; i < n; ++i)
      for (int j = k; j < n; ++j)
        if (std::fabs(at(i, j)) > best) {
          best = std::fabs(at(i, j));
          br = i;
          bc = j;
          found = true;
        }
    if (!found) {
      std::printf("\t\t ***invalid value...***\n");
      return 0;
    }
    if (best <= 1e-5f) {
      std::printf("err**not inv\n");
      return 0;
    }
    pivotRow[k] = br;
    pivotCol[k] = bc;
    if (br != k)
      for (int j = 0; j < n; ++j) std::swap(at(k, j), at(br, j));
    if (bc != k)
      for (int i = 0; i < n; ++i) std::swap(at(i, k), at(i, bc));

    // The inverse grows in the matrix's own cells: the pivot becomes its reciprocal, its row is
    // scaled, and the other rows are reduced with it.
    at(k, k) = 1.0f / at(k, k);
    const float pivot = at(k, k);
    for (int j = 0; j < n; ++j)
      if (j != k) at(k, j) *= pivot;
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      for (int j = 0; j < n; ++j)
        if (j != k) at(i, j) = at(i, j) - at(i, k) * at(k, j);
    }
    // The pivot column changes last, because the reduction above still reads its old values.
    for (int i = 0; i < n; ++i)
      if (i != k) at(i, k) = -at(i, k) * pivot;
  }
  // Undoes the exchanges in reverse order. In the inverse rows and columns trade roles, so a
  // column exchange is undone on rows and a row exchange on columns.
  for (int k = n - 1; k >= 0; --k) {
    if (pivotCol[k] != k)
      for (int j = 0; j < n; ++j) std::swap(at(k, j), at(pivotCol[k], j));
    if (pivotRow[k] != k)
      for (int i = 0; i < n; ++i) std::swap(at(i, k), at(i, pivotRow[k]));
  }
  return 1;
}

}  // namespace VQ::Render
