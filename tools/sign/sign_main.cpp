/*
 * Hands the arguments after the program name to SignMain, prints its texts and returns its code.
 */
#include <iostream>

#include "tools/sign/sign_command.h"

int main(int argc, char** argv) {
    std::string out, err;
    const int code = svt::sign::SignMain({argv + 1, argv + argc}, &out, &err);
    std::cout << out;
    std::cerr << err;
    return code;
}
