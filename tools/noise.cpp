// Tileable value noise for the data set's pictures.

#include "tools/noise.h"

namespace dataset {
namespace {

int FloorDiv(double v, int cell, double* frac) {
    const double q = v / cell;
    int i = static_cast<int>(q);
    // The cast truncates towards zero, so negatives need a step down: x = -16 with cell 64 gives q
    // = -0.25, i = -1, frac 0.75.
    if (static_cast<double>(i) > q) --i;
    *frac = q - i;
    return i;
}

int Wrap(int i, int n) {
    const int r = i % n;
    return r < 0 ? r + n : r;
}

// Slope is zero at t = 0 and 1, so neighbouring cells join without a crease.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

} // namespace

double ValueNoise(double x, double y, int cell, int periodX, int periodY, uint32_t seed) {
    // Each period must be at least one cell, or Wrap divides by zero.
    const int nx = periodX / cell, ny = periodY / cell;
    double fx = 0.0, fy = 0.0;
    const int ix = FloorDiv(x, cell, &fx);
    const int iy = FloorDiv(y, cell, &fy);
    // With period 64 and cell 16, column 3 blends into column 0, which closes the seam.
    const int x0 = Wrap(ix, nx), x1 = Wrap(ix + 1, nx);
    const int y0 = Wrap(iy, ny), y1 = Wrap(iy + 1, ny);
    const double a = HashUnit(x0, y0, seed), b = HashUnit(x1, y0, seed);
    const double c = HashUnit(x0, y1, seed), d = HashUnit(x1, y1, seed);
    const double sx = Smooth(fx), sy = Smooth(fy);
    const double top = a + (b - a) * sx;
    const double bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

double FractalNoise(double x, double y, int cell, int octaves, int periodX, int periodY,
                    uint32_t seed) {
    double sum = 0.0, weight = 1.0, total = 0.0;
    // Stops before cell halves to 0; total counts only the octaves run.
    for (int o = 0; o < octaves && cell >= 1; ++o) {
        sum += weight * ValueNoise(x, y, cell, periodX, periodY, seed + 7919u * static_cast<uint32_t>(o));
        total += weight;
        weight *= 0.5;
        cell /= 2;
    }
    return total > 0.0 ? sum / total : 0.0;
}

} // namespace dataset
