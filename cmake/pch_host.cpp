// The program that makes a precompiled header which test programs reuse.
int main() { return 0; }
