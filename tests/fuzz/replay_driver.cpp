// Stand-in for libFuzzer where clang's fuzzer runtime is not used: feeds the target a bounded,
// deterministic series of inputs (seed files, then byte-level mutations of them, then random
// buffers), so every test run exercises the decoder without depending on timing.
// Usage: <target> <iterations> [seed files...]
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (seeds.empty()) seeds.push_back({});
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());

  std::mt19937 rng(12345);
  for (long i = 0; i < iterations; ++i) {
    std::vector<uint8_t> input = seeds[i % seeds.size()];
    switch (rng() % 4) {
      case 0:  // random buffer
        input.resize(rng() % 512);
        for (auto& b : input) b = static_cast<uint8_t>(rng());
        break;
      case 1:  // truncation
        if (!input.empty()) input.resize(rng() % input.size());
        break;
      default: {  // byte flips and interesting values
        if (input.empty()) input.resize(1 + rng() % 64);
        const int flips = 1 + static_cast<int>(rng() % 8);
        static const uint8_t kInteresting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE};
        for (int f = 0; f < flips; ++f) {
          auto& b = input[rng() % input.size()];
          b = (rng() % 2) ? static_cast<uint8_t>(rng()) : kInteresting[rng() % sizeof(kInteresting)];
        }
      }
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("replayed %ld inputs over %zu seeds\n", iterations, seeds.size());
  return 0;
}
