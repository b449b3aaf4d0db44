#include "board/canvas/device_id.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <cstdio>

std::vector<NetAdapter> listNetAdapters() {
    std::vector<NetAdapter> list;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return list;
    for (ifaddrs* i = all; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
        NetAdapter a;
        a.name = i->ifa_name ? i->ifa_name : "";
        a.up = (i->ifa_flags & IFF_UP) != 0;
        a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        a.hardwareType = ll->sll_hatype;
        const unsigned len = ll->sll_halen <= sizeof(ll->sll_addr) ? ll->sll_halen : sizeof(ll->sll_addr);
        a.address.assign(ll->sll_addr, ll->sll_addr + len);
        list.push_back(a);
    }
    freeifaddrs(all);
    return list;
}

std::string deviceIdOf(const std::vector<NetAdapter>& adapters) {
    for (const NetAdapter& a : adapters) {
        // Wireless adapters report the Ethernet type on Linux; the 802.11
        // type covers drivers that report their own.
        const bool ethernetType = a.hardwareType == ARPHRD_ETHER || a.hardwareType == ARPHRD_IEEE80211;
        if (!a.up || a.loopback || !ethernetType || a.address.empty()) continue;
        std::string id;
        for (std::size_t k = 0; k < a.address.size(); ++k) {
            char b[4];
            std::snprintf(b, sizeof b, "%02x", a.address[k]);
            if (k) id += ':';
            id += b;
        }
        return id;
    }
    return std::string();
}
