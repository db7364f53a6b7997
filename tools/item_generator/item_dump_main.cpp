// keld_item_dump: generates items and prints each as text.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/item_generator/ItemDump.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    keld::itemtools::DumpRequest request;
    std::string error;
    if (!keld::itemtools::parseDumpArguments(arguments, request, error)) {
        std::fprintf(stderr,
                     "keld_item_dump: %s\n"
                     "usage: keld_item_dump --seed S[,S...] --level L[,L...] --location N [--race R] [--evil]\n"
                     "                      [--family F] [--starter R]\n",
                     error.c_str());
        return 2;
    }
    const keld::itemtools::StandInCampaign campaign;
    const std::string text = keld::itemtools::runDump(request);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
