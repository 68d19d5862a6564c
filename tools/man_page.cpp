// man_page TEMPLATE MARKDOWN OUT: writes TEMPLATE to OUT with its line `.\" MARKDOWN` replaced
// by MARKDOWN turned into man(7) requests, so that a manual page and a document in the source
// tree say the same from one text.
//
// The Markdown understood is the small part the documents use: "## " and "### " headings
// (a top "# " title is left out, the page has its own), paragraphs, fenced code blocks,
// "- " list items (an item that starts with `code`: becomes a tagged paragraph), and inline
// `code`, **bold**, *emphasis* and [text](link) (the link is dropped). The page ends at the
// line `<!-- end of the manual page -->`: what follows in the document is for work on the source
// tree, which a reader of the installed page does not have.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Backslashes are escaped; a dot or quote at a line start would be read as a request.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

std::string lineSafe(const std::string& line) {
  if (!line.empty() && (line[0] == '.' || line[0] == '\'')) return "\\&" + line;
  return line;
}

std::string inlineMarkup(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '`') {
      const std::size_t end = text.find('`', i + 1);
      if (end != std::string::npos) {
        out += "\\fB" + escaped(text.substr(i + 1, end - i - 1)) + "\\fR";
        i = end + 1;
        continue;
      }
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("**", i + 2);
      if (end != std::string::npos) {
        out += "\\fB" + inlineMarkup(text.substr(i + 2, end - i - 2)) + "\\fR";
        i = end + 2;
        continue;
      }
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] != ' ') {
      const std::size_t end = text.find('*', i + 1);
      if (end != std::string::npos) {
        out += "\\fI" + inlineMarkup(text.substr(i + 1, end - i - 1)) + "\\fR";
        i = end + 1;
        continue;
      }
    } else if (c == '[') {
      const std::size_t close = text.find("](", i);
      const std::size_t end = close == std::string::npos ? close : text.find(')', close);
      if (end != std::string::npos) {
        out += inlineMarkup(text.substr(i + 1, close - i - 1));
        i = end + 1;
        continue;
      }
    }
    out += c == '\\' ? std::string("\\e") : std::string(1, c);
    ++i;
  }
  return out;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void writeText(std::ostream& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out << lineSafe(inlineMarkup(line)) << '\n';
}

void dropCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

// Markdown lines to roff, one kind of line at a time; the text of a paragraph is gathered so
// that it is written in one piece.
class RoffWriter {
 public:
  void codeBlock(std::istream& in) {
    flush();
    out_ << (inList_ ? ".IP\n" : ".PP\n") << ".RS 4\n.nf\n";
    std::string line;
    while (std::getline(in, line) && !startsWith(line, "```")) {
      dropCarriageReturn(line);
      out_ << lineSafe(escaped(line)) << '\n';
    }
    out_ << ".fi\n.RE\n";
  }

  void heading(const std::string& line) {
    flush();
    inList_ = false;
    out_ << ".SS \"" << inlineMarkup(trimmed(line.substr(line.find(' ') + 1))) << "\"\n";
  }

  // "- `tag`: text" becomes a tagged paragraph, any other item a bullet.
  void listItem(const std::string& line) {
    flush();
    inList_ = true;
    const std::string item = line.substr(2);
    const std::size_t tagEnd = item.find("`: ");
    if (!item.empty() && item[0] == '`' && tagEnd != std::string::npos) {
      out_ << ".TP\n" << lineSafe(inlineMarkup(item.substr(0, tagEnd + 1))) << '\n';
      paragraph_.push_back(item.substr(tagEnd + 3));
    } else {
      out_ << ".IP \\(bu 2\n";
      paragraph_.push_back(item);
    }
  }

  // An indented paragraph after a list item continues the item.
  void textLine(const std::string& line) {
    if (paragraph_.empty()) {
      const bool continuesItem = inList_ && startsWith(line, "  ");
      if (!continuesItem) inList_ = false;
      out_ << (continuesItem ? ".IP\n" : ".PP\n");
    }
    paragraph_.push_back(trimmed(line));
  }

  void flush() {
    if (!paragraph_.empty()) writeText(out_, paragraph_);
    paragraph_.clear();
  }

  std::string text() {
    flush();
    return out_.str();
  }

 private:
  std::ostringstream out_;
  std::vector<std::string> paragraph_;
  bool inList_ = false;
};

constexpr const char* endOfPage = "<!-- end of the manual page -->";

std::string toRoff(std::istream& in) {
  RoffWriter roff;
  std::string line;
  while (std::getline(in, line)) {
    dropCarriageReturn(line);
    if (trimmed(line) == endOfPage)
      break;
    else if (startsWith(line, "```"))
      roff.codeBlock(in);
    else if (trimmed(line).empty())
      roff.flush();
    else if (startsWith(line, "# "))
      continue;  // the page's own title stands in the template
    else if (startsWith(line, "## ") || startsWith(line, "### "))
      roff.heading(line);
    else if (startsWith(line, "- "))
      roff.listItem(line);
    else
      roff.textLine(line);
  }
  return roff.text();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: man_page TEMPLATE MARKDOWN OUT\n";
    return 2;
  }
  std::ifstream templ(argv[1]), markdown(argv[2]);
  if (!templ || !markdown) {
    std::cerr << "man_page: cannot read " << (templ ? argv[2] : argv[1]) << "\n";
    return 1;
  }
  std::ostringstream page;
  for (std::string line; std::getline(templ, line);) {
    if (line == ".\\\" MARKDOWN")
      page << toRoff(markdown);
    else
      page << line << '\n';
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << page.str();
  if (!out.flush()) {
    std::cerr << "man_page: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
