// No test links this.
int atLeast(int x, int floor) {
    if (x < floor) {
        return floor;
    }
    return x;
}
