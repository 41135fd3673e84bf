// Writes the generated collection corpus for the scripts that measure the
// command-line programs against other tools.
//
//   collection_corpus DIR FILES
#include <cstdio>
#include <cstdlib>

#include "bench/CollectionCorpus.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: collection_corpus DIR FILES\n");
        return 64;
    }
    varnock::bench::MakeCorpus(argv[1], std::atoi(argv[2]));
    return 0;
}
