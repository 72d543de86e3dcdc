// The evaluator parameters of the Bezier drawings. Each is i x step computed in
// double and rounded to float, so the first value is exactly 0 and the last
// exactly 1 and the last sample of a strip is the curve's end point.
#ifndef BEZIER_PARAMETERS_H
#define BEZIER_PARAMETERS_H

// Iso-curves per direction of the patch grid, and samples along every curve.
constexpr int iso_curve_count = 7;
constexpr int curve_sample_count = 21;

constexpr double iso_curve_step = 0.16666666666666666; // nearest 1/6
constexpr double curve_sample_step = 0.05;

// t of iso-curve i, i = 0..6.
inline float iso_curve_parameter(int i)
{
    return static_cast<float>(static_cast<double>(i) * iso_curve_step);
}

// s of sample j along a curve, j = 0..20.
inline float curve_sample_parameter(int j)
{
    return static_cast<float>(static_cast<double>(j) * curve_sample_step);
}

#endif
