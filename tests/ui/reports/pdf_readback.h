// Reads a written PDF back as a reader would, with poppler's tools (Debian poppler-utils):
// page count, the text laid out as printed, and the pictures it carries.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

namespace torqwin::test {

// Standard output of a tool that finished with 0, else empty.
inline QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// -1 when the file is no readable PDF.
inline int PdfPageCount(const std::string& pdf) {
  const QString info = RunTool(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
  for (const QString& line : info.split('\n'))
    if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}

// The text with its layout kept; pages are separated by form feeds.
inline QString PdfText(const std::string& pdf) {
  return RunTool(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
}

// Width and height of every picture, in the order of `pdfimages -list`.
inline std::vector<std::pair<int, int>> PdfImageSizes(const std::string& pdf) {
  std::vector<std::pair<int, int>> sizes;
  const QStringList lines =
      RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(pdf)}).split('\n');
  // Two heading lines, then: page num type width height ...
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split(' ', Qt::SkipEmptyParts);
    if (cells.size() > 4) sizes.emplace_back(cells[3].toInt(), cells[4].toInt());
  }
  return sizes;
}

}  // namespace torqwin::test
