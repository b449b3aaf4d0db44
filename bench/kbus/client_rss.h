#pragma once
// RSS of a process that holds one connected client of a broker's own client library
// (our bus: kbusclient; mosquitto: libmosquitto; NATS: libnats; Redis: hiredis).
// kbus_bench_client <kind number> <port> <broker folder>: connects with the library,
// prints "rss <KiB>" and exits 0; exits 1 when it could not connect. Our client
// library finds the broker's port in the broker's home folder.
