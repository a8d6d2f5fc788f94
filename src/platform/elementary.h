// The elementary functions that the algorithms use, made here from the arithmetic that IEEE 754
// fixes (+, -, x, / and the square root) and nothing else, so that a result has the same bits on
// every system, compiler and CPU. The maths libraries of the systems round differently in the last
// bit, and a bit that one of them rounds otherwise can move a value that is quantised later.
//
// Each function is within one unit in the last place of the exact value, and the float ones are
// almost always the exact value rounded, since they work in double precision and then round. They
// follow IEEE 754 for the special values: NaN gives NaN, the infinities and zeros give what the C
// standard's annex F says. sin, cos and their kin take arguments of any size.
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
