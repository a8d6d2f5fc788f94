// The elementary functions that the algorithms use, made here from the arithmetic that IEEE 754
// fixes (+, -, x, / and the square root) and nothing else, so that a result has the same bits on
// every system, compiler and CPU. The maths libraries of the systems round differently in the last
// bit, and a bit that one of them rounds otherwise can move a value that is quantised later.
//
// Each double function is within 0.85 units in the last place of the exact value; sin and cos come
// nearest, at 0.83 just past the odd multiples of pi/4. The float ones work in double precision
// and round once, so they give the exact value correctly rounded but where it lies within 3e-9
// units of a half (a few inputs of log, log10, sin, cos and acos), or for pow within 2e-5, since
// its e^(y ln x) carries y times the error of ln x. There either neighbour may come, as it may
// where pow's exact value is a half (4099 squared, 2^-150). They follow IEEE 754 for the special
// values: a NaN argument comes back with its sign and payload, and the infinities and zeros give
// what the C standard's annex F says (as does pow(NaN, 0), which is 1). sin, cos and their kin
// take arguments of any size.
#pragma once

namespace platform {

double exp(double x);
double log(double x);
double log2(double x);
double log10(double x);
double pow(double base, double exponent);
double sin(double x);
double cos(double x);
double atan2(double y, double x);
double asin(double x);
double acos(double x);
double cosh(double x);

float exp(float x);
float log(float x);
float log2(float x);
float log10(float x);
float pow(float base, float exponent);
float sin(float x);
float cos(float x);
float acos(float x);
float cosh(float x);

}  // namespace platform
