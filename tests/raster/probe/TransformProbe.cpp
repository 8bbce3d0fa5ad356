// The library's side of the transform cross-check: reads a transform source
// and probe points from standard input, answers one line a probe.
//
//   pairs N   then N rows "X Y x y" (world, then cell): CreateAffineTransform
//   file NAME (a name without blanks): LoadAffineTransform
//   probes M  then M points "x y"
//
// Each answer line holds Forward(p), Inverse(p) and Inverse(Forward(p)),
// six numbers in the shortest form that reads back to the same double.
// Exits 1 when the input cannot be read, the factory answers null or a
// probe cannot be mapped.
#include <charconv>
#include <iostream>
#include <string>
#include <vector>

#include <velmapi.h>

namespace {

bool ReadNumber(double& value) {
  std::string token;
  if (!(std::cin >> token)) return false;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  return error == std::errc() && end == token.data() + token.size();
}

bool ReadPoints(std::vector<double>& values, int count, int dimension) {
  values.resize(static_cast<size_t>(count) * dimension);
  for (double& value : values)
    if (!ReadNumber(value)) return false;
  return true;
}

ITransform* ReadTransform() {
  std::string kind;
  std::cin >> kind;
  if (kind == "file") {
    std::string name;
    std::cin >> name;
    return LoadAffineTransform(name.c_str());
  }
  int count = 0;
  std::vector<double> rows;
  if (kind != "pairs" || !(std::cin >> count) || count < 0 || !ReadPoints(rows, count, 4)) return nullptr;
  std::vector<double> to, from;
  for (int i = 0; i < count; ++i) {
    to.insert(to.end(), {rows[4 * i], rows[4 * i + 1]});
    from.insert(from.end(), {rows[4 * i + 2], rows[4 * i + 3]});
  }
  return CreateAffineTransform(to.data(), from.data(), count);
}

void Write(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  std::cout << std::string(text, end) << ' ';
}

}  // namespace

int main() {
  ITransform* transform = ReadTransform();
  if (!transform) {
    std::cerr << "no transform\n";
    return 1;
  }
  transform->AddRef();
  std::string word;
  int count = 0;
  std::vector<double> probes;
  if (!(std::cin >> word) || word != "probes" || !(std::cin >> count) || count < 0 || !ReadPoints(probes, count, 2)) {
    std::cerr << "unreadable probes\n";
    transform->Release();
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    double forward[2], inverse[2], back[2];
    if (!transform->Forward(forward, &probes[2 * i], 1) || !transform->Inverse(inverse, &probes[2 * i], 1) ||
        !transform->Inverse(back, forward, 1)) {
      std::cerr << "probe " << i << " not mapped\n";
      transform->Release();
      return 1;
    }
    for (const double value : {forward[0], forward[1], inverse[0], inverse[1], back[0], back[1]}) Write(value);
    std::cout << '\n';
  }
  transform->Release();
  return 0;
}
