// The source the test programs' precompiled headers are made with; the headers are all it needs.
int main() {
    return 0;
}
