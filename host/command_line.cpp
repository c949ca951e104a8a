/*
 * Turns the process arguments into UTF-8 by way of UTF-16 on every platform, so one strict
 * conversion decides what counts as text. Each platform's commandLineUtf8 builds a wide list that
 * still starts with the program name; argumentsUtf8 drops that entry and converts the others one
 * by one.
 */
#include "command_line.h"

#include <QStringDecoder>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace quorvel::host {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(char(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(char(0xC0 | (codePoint >> 6)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    // For example 0x20AC becomes the three bytes E2 82 AC.
    out.push_back(char(0xE0 | (codePoint >> 12)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (codePoint >> 18)));
    out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(char(0x80 | (codePoint & 0x3F)));
  }
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // A unit needs at most three bytes and a surrogate pair only four for its two units, so the
  // string never has to grow.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit)) {
      if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return {};
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const char32_t codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      appendUtf8(out, codePoint);
      // The low half is already used; visited again, it would count as unpaired and empty the
      // whole result.
      ++i;
    } else if (isLowSurrogate(unit)) {
      return {};
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::string utf16ToUtf8(const char16_t* text) {
  if (!text) return {};
  return utf16ToUtf8(std::u16string_view(text));
}

std::vector<std::string> argumentsUtf8(const std::vector<std::u16string>& withProgramName) {
  std::vector<std::string> arguments;
  for (std::size_t i = 1; i < withProgramName.size(); ++i) arguments.push_back(utf16ToUtf8(withProgramName[i]));
  return arguments;
}

#ifdef _WIN32

std::vector<std::string> commandLineUtf8(int, char**) {
  // argv of a GUI program is in the ANSI code page; the wide command line is the true one.
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!split) return {};
  std::vector<std::u16string> wide;
  for (int i = 0; i < count; ++i) wide.emplace_back(reinterpret_cast<const char16_t*>(split[i]));
  // The strings were copied into `wide` above, because this frees them together with the array.
  LocalFree(split);
  return argumentsUtf8(wide);
}

#else

std::vector<std::string> commandLineUtf8(int argc, char** argv) {
  // The shell has split the line already; each argument arrives as bytes and is read strictly as
  // UTF-8, so an argument that isn't text takes the same empty place as on Windows.
  std::vector<std::u16string> wide;
  for (int i = 0; i < argc; ++i) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the decoding, so hasError below must be asked
    // afterwards.
    const QString text = decoder(QByteArrayView(argv[i] ? argv[i] : ""));
    wide.push_back(decoder.hasError() ? std::u16string() : text.toStdU16String());
  }
  return argumentsUtf8(wide);
}

#endif

}  // namespace quorvel::host
