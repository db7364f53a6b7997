// keld_relay: our relay server as a program (--help lists its options).

#include "relay/server/RelayProgram.h"

int main(int argc, char** argv) { return RelayKit::Server::relayMain(argc, argv); }
