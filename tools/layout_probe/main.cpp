// tavril-layout: runs the line-layout interpreter from the command line.
//
//   tavril-layout 'LAYOUT' V1 V2 ...   writes the line(s) the layout gives for the values
//   tavril-layout --read 'LAYOUT'      reads one line from standard input and prints the values read
//
// Values are written i:123 (integer), r:0.1 (real, any form strtod accepts, e.g. r:0x1.99999ap-4) and
// a:TEXT (text; a: alone is the empty text). Exit status: 0 done, 1 the line could not be read with the
// layout, 2 bad usage, a bad layout or a value of the wrong kind for its field.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "layout/layout.h"

namespace {

constexpr const char* kUsage =
    "usage: tavril-layout 'LAYOUT' [i:INTEGER | r:REAL | a:TEXT]...\n"
    "       tavril-layout --read 'LAYOUT'   (reads one line from standard input)\n";

int usage(const std::string& why) {
  std::cerr << "tavril-layout: " << why << "\n" << kUsage;
  return 2;
}

bool parseValue(const std::string& arg, tavril::LayoutValue& value) {
  if (arg.size() < 2 || arg[1] != ':') return false;
  const std::string body = arg.substr(2);
  const char* begin = body.c_str();
  char* end = nullptr;
  errno = 0;
  switch (arg[0]) {
    case 'i': {
      const long long v = std::strtoll(begin, &end, 10);
      if (body.empty() || *end != '\0' || errno == ERANGE) return false;
      value = static_cast<std::int64_t>(v);
      return true;
    }
    case 'r': {
      const double v = std::strtod(begin, &end);
      if (body.empty() || *end != '\0') return false;
      value = v;
      return true;
    }
    case 'a': value = body; return true;
    default: return false;
  }
}

int readLine(const std::string& notation) {
  const tavril::Layout layout(notation);
  std::string line;
  if (!std::getline(std::cin, line)) {
    std::cerr << "tavril-layout: no input line\n";
    return 1;
  }
  std::vector<tavril::LayoutValue> values;
  if (!layout.read(line, values)) {
    std::cerr << "tavril-layout: field " << values.size() + 1 << " is not a number\n";
    return 1;
  }
  for (const auto& v : values) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
      std::printf("i:%lld\n", static_cast<long long>(*i));
    else if (const auto* r = std::get_if<double>(&v))
      std::printf("r:%.17g\n", *r);
    else
      std::printf("a:%s\n", std::get<std::string>(v).c_str());
  }
  return 0;
}

int writeLines(const std::string& notation, int argc, char** argv) {
  const tavril::Layout layout(notation);
  std::vector<tavril::LayoutValue> values;
  for (int i = 2; i < argc; ++i) {
    tavril::LayoutValue v;
    if (!parseValue(argv[i], v)) return usage(std::string("bad value '") + argv[i] + "'");
    values.push_back(std::move(v));
  }
  const std::string out = layout.format(values);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 2 && std::string(argv[1]) == "--read") {
      if (argc != 3) return usage("--read takes one layout");
      return readLine(argv[2]);
    }
    if (argc < 2) return usage("a layout is needed");
    return writeLines(argv[1], argc, argv);
  } catch (const tavril::LayoutError& e) {
    std::cerr << "tavril-layout: " << e.what() << "\n";
    return 2;
  }
}
