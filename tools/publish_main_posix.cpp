// svt-publish for Linux: the same tool as the Windows one (see --help), for servers and pipelines.
#include <clocale>
#include <iostream>

#include "tools/publish/publish_command.h"

int main(int argc, char** argv) {
    // File names are UTF-8 whatever the environment says; case folding follows it.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::string out, err;
    const int code = svt::publish::PublishMain({argv + 1, argv + argc}, &out, &err);
    std::cout << out;
    std::cerr << err;
    return code;
}
