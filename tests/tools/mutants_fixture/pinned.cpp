#include "pinned.h"

int clampedSum(int a, int b, int limit) {
    const int sum = a + b;
    if (sum > limit) {
        return limit;
    }
    return sum;
}

// Adds the values in [low, high) to total, and returns their count.
int countInside(std::span<const int> values, int low, int high, int& total) {
    int count = 0;
    for (const int value : values) {
        if (value >= low && value < high) {
            total += value;
            ++count;
        }
    }
    return count;
}

double half(double x) {
    return x * 0.5;
}

bool isOdd(int x) {
    return !(x % 2 == 0);
}
