/*
 * Turns report content into painted pages, on a printer picked in a dialog or in a PDF file. Both
 * routes build a header, then hand a configured QPrinter to paintReport, which decodes the
 * pictures, lets core::LayoutReport split the content into pages of draw operations, and paints
 * those one by one. Layout and painting share one set of fonts made for that printer, so text is
 * measured in the pixels it is drawn in. Failures come back as a text that the caller shows in a
 * message box.
 */
#include "ui/reports/report_printer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <array>

#include "core/app/display_app.h"
#include "core/common/message_box.h"
#include "core/records/workshop_info.h"
#include "core/screens/navigation_trail.h"
#include "core/settings/settings_store.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/resources/art_registry.h"

namespace torqwin::ui {

namespace {

constexpr uint32_t kTextNoPrinter = 0x10000D12;
constexpr uint32_t kTextPrintedToFile = 0x10000700;
constexpr const char* kReportFolder = "Report";

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The three report fonts on one paint device, and their metrics in its pixels.
class QtReportFonts : public core::IReportFontMetrics {
 public:
  // The fonts go in as title, body, footer, and index() picks them by the numeric value of
  // core::ReportFont, so that enum has to keep this order. Building the metrics against the device
  // makes their results printer pixels instead of screen pixels.
  QtReportFonts(const QString& face, const core::ReportUnits& units, QPaintDevice* device)
      : fonts_{makeFont(face, units.titlePixels, true), makeFont(face, units.bodyPixels, false),
               makeFont(face, units.footerPixels, false)},
        metrics_{QFontMetrics(fonts_[0], device), QFontMetrics(fonts_[1], device), QFontMetrics(fonts_[2], device)} {}

  const QFont& font(core::ReportFont f) const { return fonts_[index(f)]; }
  int LineHeight(core::ReportFont f) const override { return metrics_[index(f)].lineSpacing(); }
  int AverageCharWidth(core::ReportFont f) const override { return metrics_[index(f)].averageCharWidth(); }
  // The view carries its own length and need not end in a null, so the size is passed on
  // explicitly.
  int TextWidth(core::ReportFont f, std::string_view text) const override {
    return metrics_[index(f)].horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }

 private:
  static size_t index(core::ReportFont f) { return static_cast<size_t>(f); }
  static QFont makeFont(const QString& face, int pixels, bool bold) {
    QFont font(face);
    // Sizes are in pixels because the layout counts in device pixels. Qt ignores a pixel size of
    // zero or less, so very small units still get one pixel.
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    return font;
  }
  // Declared before metrics_ because members are initialised in declaration order and the metrics
  // are built from these fonts.
  std::array<QFont, 3> fonts_;
  std::array<QFontMetrics, 3> metrics_;
};

// Pictures drawn on every page are made once: the PDF engine then stores them once.
struct PageArt {
  // Null until the first Logo operation renders it; later pages reuse it.
  QPixmap logo;
  // Indexed by ReportDrawOp::picture, so the order must match ReportTable::pictures.
  std::vector<QImage> pictures;
};

// Executes one layout operation. Positions are device pixels already; only the font is set here,
// while the pen for text and lines is the one paintReport chose.
void paintOp(QPainter& painter, const core::ReportDrawOp& op, const QtReportFonts& fonts, PageArt& art,
             int dotsPerInch) {
  const QRect box(op.x, op.y, op.width, op.height);
  switch (op.kind) {
    case core::ReportDrawOp::Kind::Text: {
      painter.setFont(fonts.font(op.font));
      int align = Qt::AlignLeft;
      if (op.align == core::ReportDrawOp::Align::Right) align = Qt::AlignRight;
      if (op.align == core::ReportDrawOp::Align::Center) align = Qt::AlignHCenter;
      painter.drawText(box, align | Qt::AlignTop | Qt::TextSingleLine, qs(op.text));
      break;
    }
    // Width and height act as offsets to the end point: a height of 0 gives a horizontal line.
    case core::ReportDrawOp::Kind::Line: painter.drawLine(op.x, op.y, op.x + op.width, op.y + op.height); break;
    case core::ReportDrawOp::Kind::Logo: {
      // Rendered at no more than 300 dots per inch; it keeps its proportions inside the box,
      // against the box's right edge.
      if (art.logo.isNull()) {
        // At 1200 dots per inch the scale is 0.25, so a 2400 x 800 box asks for a 600 x 200
        // pixmap. At 96 the ratio would be 3.125 and is held at 1.0, so the logo is not rendered
        // larger than its box.
        const double scale = std::min(1.0, 300.0 / std::max(1, dotsPerInch));
        art.logo = ArtRegistry::logoPixmap((QSizeF(box.size()) * scale).toSize());
      }
      if (art.logo.isNull()) break;
      const QSize fitted = art.logo.size().scaled(box.size(), Qt::KeepAspectRatio);
      // QRect::right() is left + width - 1, hence the + 1. For a box at 100 that is 400 wide,
      // right() is 499, and a logo fitted to 200 starts at 300 and ends flush at 499.
      painter.drawPixmap(QRect(box.right() - fitted.width() + 1, box.top(), fitted.width(), fitted.height()), art.logo);
      break;
    }
    case core::ReportDrawOp::Kind::Picture:
      // The picture is stretched to the box, so keeping its proportions is up to the layout. An
      // index outside the list draws nothing.
      if (op.picture >= 0 && static_cast<size_t>(op.picture) < art.pictures.size() &&
          !art.pictures[op.picture].isNull())
        painter.drawImage(box, art.pictures[op.picture]);
      break;
  }
}

}  // namespace

// The time is passed in so that a saved report can use the same moment for its header and its file
// name.
core::ReportHeader makeReportHeader(const core::ReportContent& content, const std::string& menuPath, std::time_t now) {
  core::ReportHeader header;
  header.title = content.title;
  header.workshop = core::ReadWorkshopInfo(core::Settings());
  std::tm local{};
  localtime_r(&now, &local);
  header.dateTime = core::ReportDateTimeText(local);
  // The fallback applies only when the content holds no value; an empty string that was set on
  // purpose is kept. The same goes for the menu path below.
  header.vehicle = content.vehicle.value_or(core::VehicleTitle());
  header.menuPath = content.menuPath.value_or(menuPath);
  return header;
}

bool paintReport(QPrinter& printer, const core::ReportHeader& header, const core::ReportContent& content,
                 const QString& faceName, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // The document name and page mode have to be set before the painter begins, since that starts
  // the document.
  printer.setDocName(qs(core::ReportDocumentName(header.dateTime, header.title)));
  // Puts the origin at the corner of the paper instead of the printable area, which matches the
  // paperRect size given to the layout.
  printer.setFullPage(true);

  PageArt art;
  core::ReportTable table;
  table.headings = content.headings;
  table.rows = content.rows;
  for (const auto& picture : content.pictures) {
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(picture.png.data()),
                                    static_cast<int>(picture.png.size()), "PNG");
    if (image.isNull()) continue;  // not a picture: left out, caption and all
    // Both lists grow together, after the null check, so their indices agree. If the second of
    // three pictures cannot be decoded, the third gets index 1 in both.
    table.pictures.push_back({image.width(), image.height(), picture.caption});
    art.pictures.push_back(std::move(image));
  }

  QPainter painter;
  if (!painter.begin(&printer)) return fail(QStringLiteral("the print system did not start the document"));
  const core::ReportUnits units = core::ReportUnitsFor(printer.logicalDpiY());
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  // Made after begin and used for both measuring and painting, so line breaks computed by the
  // layout hold on paper.
  const QtReportFonts fonts(faceName, units, &printer);
  const auto pages = core::LayoutReport(header, table, {paper.width(), paper.height()}, units, fonts);
  // The lines are half a point wide. The lower bound matters because a pen of width 0 is a
  // hairline in Qt, one device pixel whatever the transformation.
  painter.setPen(QPen(Qt::black, std::max(1, units.pixelsPerPoint / 2)));
  for (size_t i = 0; i < pages.size(); ++i) {
    // begin() has already opened the first page, so a new one is requested from the second page
    // on.
    if (i > 0 && !printer.newPage()) {
      painter.end();
      return fail(QStringLiteral("the print system refused page %1").arg(i + 1));
    }
    for (const auto& op : pages[i].ops) paintOp(painter, op, fonts, art, printer.logicalDpiY());
  }
  // Ended explicitly instead of by the destructor, so that a failure can be reported and the
  // output is closed before the caller goes on to rename the file.
  if (!painter.end()) return fail(QStringLiteral("the print system did not finish the document"));
  return true;
}

// The parent is only kept as a pointer, and the message box must outlive this object. An empty
// menuPath function is allowed and gives an empty path.
ReportPrinter::ReportPrinter(QWidget* parent, core::IMessageBox& messageBox, std::function<std::string()> menuPath)
    : parent_(parent), messageBox_(messageBox), menuPath_(std::move(menuPath)), dialog_(&runSystemPrintDialog) {}

QString ReportPrinter::faceName() {
  const std::string& face = core::CDisplayApp::Values().fontFaceName;
  return face.empty() ? QStringLiteral("Arial") : qs(face);
}

ReportPrinter::DialogResult ReportPrinter::runSystemPrintDialog(QPrinter& printer, QWidget* parent) {
  // Checked first, so that with no printer installed the caller can give its own message instead
  // of opening a dialog with nothing to choose.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) return DialogResult::NoPrinter;
  QPrintDialog dialog(&printer, parent);
  // All pages; no page range, no selection, no print-to-file box.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  return dialog.exec() == QDialog::Accepted ? DialogResult::Print : DialogResult::Cancel;
}

core::ReportResult ReportPrinter::PrintReport(const core::ReportContent& content) {
  QPrinter printer(QPrinter::HighResolution);
  // The dialog configures the printer object that is painted on afterwards, so it has to run
  // first. Cancelling ends quietly, without a message.
  switch (dialog_(printer, parent_)) {
    case DialogResult::Cancel: return core::ReportResult::Cancelled;
    case DialogResult::NoPrinter:
      messageBox_.PopMessage(
          core::TextOr(kTextNoPrinter, "No default printer was found, or the printer was not installed!"),
          {.buttonCount = 1});
      return core::ReportResult::Failed;
    case DialogResult::Print: break;
  }
  // Built after the dialog closes, so the date and the path are those of the confirmed print, not
  // of the moment the dialog opened.
  const core::ReportHeader header =
      makeReportHeader(content, menuPath_ ? menuPath_() : std::string(), std::time(nullptr));
  QString error;
  if (!paintReport(printer, header, content, faceName(), &error)) {
    // The Part's printer gave up silently; the technician is told instead of waiting for paper.
    messageBox_.PopMessage("The report was not printed: " + error.toStdString(), {.buttonCount = 1});
    return core::ReportResult::Failed;
  }
  return core::ReportResult::Done;
}

// Writes `path` only on success, and it may be null. Every failure goes through the local fail(),
// which shows the message and returns Failed.
core::ReportResult ReportPrinter::SaveReportPdf(const core::ReportContent& content, std::string* path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string folder = platform::ResolvePath(kReportFolder);
  const std::string name = core::ReportFileName(local, content.title);
  auto fail = [&](const std::string& where, const QString& why) {
    messageBox_.PopMessage("The report could not be saved as " + where + ": " + why.toStdString(), {.buttonCount = 1});
    return core::ReportResult::Failed;
  };
  if (!platform::DirectoryExists(folder) && !platform::CreateFolderPath(folder))
    return fail(platform::JoinPath(folder, name), QStringLiteral("the folder %1 cannot be made").arg(qs(folder)));

  // The pages go to a temporary file beside the report; only a complete file gets its name.
  static int serial = 0;
  // The process number keeps two running programs apart and the serial keeps the saves of one
  // program apart, as in ".report-4711-1.part". Being in the same folder, the file can be given
  // its final name by a plain rename.
  const QString part = qs(platform::JoinPath(folder, ".report-" + std::to_string(QCoreApplication::applicationPid()) +
                                                         "-" + std::to_string(++serial) + ".part"));
  // Covers every return below. After a successful rename the temporary name no longer exists and
  // the removal does nothing. Declared before the printer, it runs after the printer is destroyed.
  const auto removePart = qScopeGuard([&] { QFile::remove(part); });
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setOutputFileName(part);
  const core::ReportHeader header = makeReportHeader(content, menuPath_ ? menuPath_() : std::string(), now);
  QString error;
  if (!paintReport(printer, header, content, faceName(), &error)) return fail(platform::JoinPath(folder, name), error);

  // Two reports of the same title within one second get their own files: the rename never
  // replaces a file, so the next free name is tried.
  const std::string stem = name.substr(0, name.size() - 4);
  std::string file;
  for (int n = 1; n < 1000; ++n) {
    // The stem is the name without its last four characters, so the name must end in ".pdf".
    // "Scan.pdf" is tried first, then "Scan (2).pdf", up to "Scan (999).pdf".
    file = platform::JoinPath(folder, n == 1 ? name : stem + " (" + std::to_string(n) + ").pdf");
    QFile written(part);
    // QFile::rename refuses an existing target, which makes it both the test for a free name and
    // the act of taking it.
    if (written.rename(qs(file))) break;
    // If the target does not exist, the rename failed for another reason, and trying further names
    // would not help.
    if (!platform::PathExists(file)) return fail(file, written.errorString());
    // Cleared so that an empty name after the loop means that all 999 attempts met an existing
    // file.
    file.clear();
  }
  if (file.empty()) return fail(platform::JoinPath(folder, name), QStringLiteral("every name is taken"));
  if (path) *path = file;
  messageBox_.PopMessage(
      core::TextOr(kTextPrintedToFile, "The displayed content has been printed to file:") + "\n" + file,
      {.buttonCount = 1});
  return core::ReportResult::Done;
}

}  // namespace torqwin::ui
