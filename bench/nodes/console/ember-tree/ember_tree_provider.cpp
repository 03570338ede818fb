// The huge-tree Ember+ provider of the tree-request memory benchmark (run.py): serves
// NODES nodes of PARAMETERS parameters each on 127.0.0.1:PORT until stdin closes. With PAUSE_MS,
// every directory request is answered that much later (a slow console).
#include "peers/EmberTreeFlood.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: ember_tree_provider PORT NODES PARAMETERS [PAUSE_MS]\n";
        return 2;
    }
    tvq::test::EmberTreeFlood::Shape shape;
    shape.nodes = std::atoi(argv[2]);
    shape.parameters = std::atoi(argv[3]);
    if (argc == 5) shape.pause = std::chrono::milliseconds(std::atoi(argv[4]));
    tvq::test::EmberTreeFlood flood(shape, static_cast<uint16_t>(std::atoi(argv[1])));
    std::cout << "listening " << flood.port() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "stats")
            std::cout << "connections " << flood.connections() << " requests " << flood.requests() << " bytes "
                      << flood.bytesSent() << std::endl;
    }
    return 0;
}
