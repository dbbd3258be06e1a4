// The target that compiles the tests' common headers once (see tests/CMakeLists.txt).
