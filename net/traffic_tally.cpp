/*
 * Turns the byte and message counts into a readable report, one block per direction with the total
 * above its rows. Rates divide by clients times seconds: 6000 bytes over 4 clients in 15 seconds
 * print as 100 B/s.
 */
#include "net/traffic_tally.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace net {
namespace {

void Lines(std::string& out, const char* direction, const std::map<std::string, TrafficCount>& table,
           double clientSeconds) {
    // The map is ordered by name, so its rows are copied out to be sorted by size; equal sizes
    // land in no fixed order.
    std::vector<std::pair<std::string, TrafficCount>> rows(table.begin(), table.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.Bytes > b.second.Bytes; });
    uint64_t total = 0;
    for (const auto& [kind, count] : rows) total += count.Bytes;
    char line[256];
    std::snprintf(line, sizeof line, "  %s, application bytes by kind (per client): %.0f B/s\n", direction,
                  static_cast<double>(total) / clientSeconds);
    out += line;
    for (const auto& [kind, count] : rows) {
        std::snprintf(line, sizeof line, "    %8.1f B/s %7.2f msg/s  %s\n", static_cast<double>(count.Bytes) / clientSeconds,
                      static_cast<double>(count.Messages) / clientSeconds, kind.c_str());
        out += line;
    }
}

}  // namespace

std::string TrafficTally::Report(double clientSeconds) const {
    std::string out;
    // Keeps a zero divisor out of Lines.
    if (clientSeconds <= 0.0) return out;
    Lines(out, "down", Down, clientSeconds);
    Lines(out, "up", Up, clientSeconds);
    return out;
}

}  // namespace net
