#include "fit_input.h"

#include <cctype>
#include <charconv>
#include <algorithm>
#include <cmath>

namespace tavril::fit {

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

/// Words of a statement; "/" and "=" stand as words of their own.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) w.push_back(cur), cur.clear();
  };
  for (char c : s) {
    if (c == ' ') {
      flush();
    } else if (c == '/' || c == '=') {
      flush();
      w.push_back(std::string(1, c));
    } else {
      cur += c;
    }
  }
  flush();
  return w;
}

std::optional<double> number(std::string s) {
  for (char& c : s) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  double v = 0.0;
  const char* b = s.data();
  const char* e = b + s.size();
  if (!s.empty() && *b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> integer(const std::string& s) {
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

/// The units of an IN-UNITS statement (only temperature and pressure matter for TC and PC).
void readUnits(const std::vector<std::string>& w, report::Units& u) {
  for (std::size_t k = 1; k < w.size(); ++k) {
    const std::string word = upper(w[k]);
    if (word == "SI") {
      u = report::Units{};
    } else if ((word == "TEMP" || word == "PRES") && k + 2 < w.size() && w[k + 1] == "=") {
      const std::string v = upper(w[k + 2]);
      k += 2;
      if (word == "TEMP") {
        if (v == "C") u.temperature = report::TemperatureUnit::celsius;
        else if (v == "F") u.temperature = report::TemperatureUnit::fahrenheit;
        else if (v == "R") u.temperature = report::TemperatureUnit::rankine;
        else if (v == "K") u.temperature = report::TemperatureUnit::kelvin;
      } else {
        static const std::pair<const char*, report::PressureUnit> kUnits[] = {
            {"PA", report::PressureUnit::pascal},   {"KPA", report::PressureUnit::kilopascal},
            {"MPA", report::PressureUnit::megapascal}, {"BAR", report::PressureUnit::bar},
            {"ATM", report::PressureUnit::atmosphere}, {"MMHG", report::PressureUnit::mmHg},
            {"TORR", report::PressureUnit::torr},   {"PSI", report::PressureUnit::psi}};
        for (const auto& [name, unit] : kUnits) {
          if (v == name) u.pressure = unit;
        }
      }
    }
  }
}

/// Values separated by "/" (a missing value between two separators stays absent).
std::vector<std::vector<std::string>> slashGroups(const std::vector<std::string>& w, std::size_t from) {
  std::vector<std::vector<std::string>> g(1);
  for (std::size_t k = from; k < w.size(); ++k) {
    if (w[k] == "/") g.emplace_back();
    else g.back().push_back(w[k]);
  }
  if (g.back().empty() && g.size() > 1) g.pop_back();
  return g;
}

}  // namespace

FitInput readFitInput(std::string_view text) {
  FitInput in;
  std::string paragraph;
  report::Units units;
  std::vector<std::string> names;
  std::string caseList;  // PARAMETERS or DATA-GROUPS: the list a statement of the CASE paragraph goes on with
  // The statements as the report's reader joins them (which has read the file already, so that a
  // continuation that does not go on was refused there).
  for (const report::LogicalLine& s : report::logicalLines(text)) {
    if (s.comment) continue;
    std::vector<std::string> w = words(s.text);
    if (w.empty()) continue;
    const std::string key = upper(w[0]);
    if (s.columnOne) {
      paragraph = key;
      units = report::Units{};
      names.clear();
      caseList.clear();
      if (key == "PARAMETERS") in.hasParameters = true;
      if (key == "CASE") in.hasCase = true;
      if (key == "PROPERTIES") {
        in.propertiesLine = s.line;
        for (const auto& group : slashGroups(w, 1)) {
          if (group.size() != 1) throw report::ReadError(s.line, "PROPERTIES names must be separated by \"/\"");
          in.properties.push_back(upper(group[0]));
        }
        if (in.properties.empty()) throw report::ReadError(s.line, "PROPERTIES names no property");
      }
      continue;
    }
    if (paragraph == "PROP-DATA") {
      if (key == "IN-UNITS") {
        readUnits(w, units);
      } else if (key == "PROP-LIST") {
        names.clear();
        for (const auto& group : slashGroups(w, 1)) names.push_back(group.empty() ? "" : upper(group[0]));
      } else if (key == "PVAL" && w.size() >= 2) {
        const std::string label = upper(w[1]);
        const auto values = slashGroups(w, 2);
        for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) {
          if (values[k].empty()) continue;
          const std::string& name = names[k];
          if (name != "TC" && name != "PC" && name != "GMUQR" && name != "GMUQQ") continue;
          auto v = number(values[k][0]);
          if (!v) throw report::ReadError(s.line, name + " of " + label + " is not a number");
          PureConstants& p = in.pure[label];
          if (name == "TC") p.tc = report::toKelvin(*v, units.temperature);
          if (name == "PC") p.pc = report::toPascal(*v, units.pressure);
          if (name == "GMUQR") p.r = *v;
          if (name == "GMUQQ") p.q = *v;
        }
      }
    } else if (paragraph == "PARAMETERS" && key == "BIPARAMETER") {
      if (w.size() < 6) throw report::ReadError(s.line, "BIPARAMETER needs a number, a model, two components and an element");
      BiParameter p;
      auto n = integer(w[1]);
      auto e = integer(w[5]);
      if (!n && w[1].find_first_not_of('*') == std::string::npos) {
        // A number too wide for its three columns is written as asterisks: it is numbered by its place.
        int last = 0;
        for (const BiParameter& q : in.parameters) last = std::max(last, q.number);
        n = last + 1;
        in.notes.push_back("BIPARAMETER on line " + std::to_string(s.line) + " has no number that fits its field (" +
                           w[1].substr(0, 24) + "): it is numbered " + std::to_string(*n) + " by its place");
      }
      if (!n || *n <= 0) throw report::ReadError(s.line, "BIPARAMETER number \"" + w[1].substr(0, 24) + "\" is not a positive whole number");
      if (!e || (*e != 1 && *e != 2)) throw report::ReadError(s.line, "BIPARAMETER element \"" + w[5].substr(0, 24) + "\" is not 1 or 2");
      p.number = *n;
      p.model = upper(w[2]);
      p.i = upper(w[3]);
      p.j = upper(w[4]);
      p.element = *e;
      p.line = s.line;
      if (p.i == p.j) throw report::ReadError(s.line, "BIPARAMETER " + w[1] + " names component " + p.i + " twice");
      for (const BiParameter& q : in.parameters) {
        if (q.number == p.number) throw report::ReadError(s.line, "BIPARAMETER " + w[1] + " is numbered twice (line " + std::to_string(q.line) + ")");
      }
      in.parameters.push_back(p);
    } else if (paragraph == "CASE") {
      std::size_t from = 0;
      if (key == "PARAMETERS" || key == "DATA-GROUPS") {
        caseList = key;
        from = 1;
      }
      for (std::size_t k = from; k < w.size(); ++k) {
        const std::string u = upper(w[k]);
        if (u == "/" || u == "=" || u == "BINARY") continue;
        if (caseList == "PARAMETERS") {
          if (u.find_first_not_of('*') == std::string::npos) {
            in.notes.push_back("the CASE paragraph on line " + std::to_string(s.line) + " lists a parameter as " + u.substr(0, 24) +
                               " (a number too wide for its field); it is passed over");
            continue;
          }
          auto n = integer(u);
          if (!n) throw report::ReadError(s.line, "CASE parameter \"" + u.substr(0, 24) + "\" is not a number");
          in.caseParameters.push_back(*n);
        } else if (caseList == "DATA-GROUPS") {
          in.caseGroups.push_back(u);
        }
      }
    }
  }
  return in;
}

}  // namespace tavril::fit
