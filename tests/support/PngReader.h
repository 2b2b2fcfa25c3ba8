// Reading a PNG file that a program under test wrote (its screenshot), as 8-bit RGBA.
#ifndef TESTS_SUPPORT_PNGREADER_H
#define TESTS_SUPPORT_PNGREADER_H

#include <framework/Screenshot.h>

#include <string>

namespace zutest {

/// The PNG file as 8-bit RGBA, rows from the top. Throws std::runtime_error naming the
/// file when it cannot be read.
framework::Screenshot readPng(const std::string& path);

}  // namespace zutest

#endif
