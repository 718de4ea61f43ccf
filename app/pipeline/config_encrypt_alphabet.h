#pragma once

// The target alphabet of the configuration scrambler: a fixed permutation of the 64 standard
// Base64 characters. The application writes "config.yaml" through it and the core reads the
// file back through its inverse, so both are built from this one value.
//
// Kept free of Qt and of everything else so that the core can include it on its own.

namespace karvo {

inline constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr char kConfigScrambleAlphabet[] = "ExoeCN0bQicvlXR2ywzA9Uua4FfnskMJqHGLtO+8pBKghWr36SVDP1I5T7jmY/dZ";

static_assert(sizeof(kBase64Alphabet) == 65 && sizeof(kConfigScrambleAlphabet) == 65);

} // namespace karvo
