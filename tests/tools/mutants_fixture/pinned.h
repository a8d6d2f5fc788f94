/*
 * Declares four small functions on numbers that share no state.
 */
#pragma once

#include <span>

int clampedSum(int a, int b, int limit);
int countInside(std::span<const int> values, int low, int high, int& total);
double half(double x);
bool isOdd(int x);
