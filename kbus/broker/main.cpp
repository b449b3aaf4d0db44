// kbusd: the local message bus broker.
#include "kbus/broker/startup.h"

int main() { return kbusd::brokerMain(); }
