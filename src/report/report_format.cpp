#include "report/report_format.h"

#include "values/text_format.h"

namespace wayplan {

std::string dateLine(const DateTime& time) {
  std::string year = std::to_string(time.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return twoDigits(time.day) + "/" + twoDigits(time.month) + "/" + year + ", " +
         twoDigits(time.hour) + ":" + twoDigits(time.minute);
}

void ReportWriter::screenLine(std::string_view text) {
  console_.write(text);
  console_.writeLine();
}

void ReportWriter::filesLine(std::string_view text) {
  listing_.writeLine(text);
  log_.writeLine(text);
}

void ReportWriter::rule(char c) {
  const std::string text(80, c);
  console_.write(text);
  filesLine(text);
}

}  // namespace wayplan
