#pragma once
// The ink data device id: the hardware address of the first network adapter
// that is up, is not a loopback and has an Ethernet-type address.
#include <cstdint>
#include <string>
#include <vector>

struct NetAdapter {
    std::string name;
    bool up = false;
    bool loopback = false;
    int hardwareType = 0;  // ARPHRD_* value
    std::vector<uint8_t> address;
};

// The adapters of this machine with their link-layer addresses, in the order
// the system lists them.
std::vector<NetAdapter> listNetAdapters();
// "aa:bb:cc:dd:ee:ff" of the first qualifying adapter; empty when none.
std::string deviceIdOf(const std::vector<NetAdapter>& adapters);
