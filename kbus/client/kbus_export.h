#pragma once
// Symbols of the bus client's exported interface.
#define KBUS_API __attribute__((visibility("default")))
