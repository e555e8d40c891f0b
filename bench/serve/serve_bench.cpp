// Serving speed: requests per second and median latency of answering "/index.html" and
// "/lib/highlight.min.js" through the page-serving code (lookup, decompression, content type),
// beside a plain copy of the same decompressed bytes into a fresh buffer, in the same run.
//   bench_serve [requests per measurement, default 300]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "serving/page_serving.h"
#include "shell/own_origin.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Measurement {
    double requests_per_second;
    double median_microseconds;
};

// Runs `request` `count` times; `sink` keeps the work from being optimised away.
Measurement measure(int count, const std::function<std::size_t()>& request) {
    std::vector<double> latencies;
    latencies.reserve(count);
    std::size_t sink = 0;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto before = Clock::now();
        sink += request();
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::nth_element(latencies.begin(), latencies.begin() + count / 2, latencies.end());
    if (sink == 0) std::fputs("(no bytes)\n", stderr);
    return {count / seconds, latencies[count / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const quillmere::AssetTable table = quillmere::make_asset_table();

    std::printf("%-24s %9s %14s %14s %10s %14s %14s %8s\n", "path", "bytes", "serve req/s", "serve median",
                "", "copy req/s", "copy median", "ratio");
    for (const char* path : {"/index.html", "/lib/highlight.min.js"}) {
        const std::string address = std::string(quillmere::kOwnOrigin) + path;
        const std::vector<std::uint8_t> bytes = *table.lookup(path);

        const Measurement serve = measure(count, [&] {
            return quillmere::serve_page_request(table, address).body.size();
        });
        const Measurement copy = measure(count, [&] {
            std::vector<std::uint8_t> fresh(bytes.size());
            std::memcpy(fresh.data(), bytes.data(), bytes.size());
            return static_cast<std::size_t>(fresh[fresh.size() / 2]) + fresh.size();
        });
        std::printf("%-24s %9zu %14.0f %11.1f us %10s %14.0f %11.1f us %7.1fx\n", path, bytes.size(),
                    serve.requests_per_second, serve.median_microseconds, "", copy.requests_per_second,
                    copy.median_microseconds, copy.requests_per_second / serve.requests_per_second);
    }
    std::puts("ratio: plain copies per served request (how many times slower serving is than copying)");
}
