// The real main window in each language the demo program folder ships, as the shell starts after
// a language change: the texts are loaded from the built "SysString\STRRES.<code>" before the
// window is made. The main page, a trouble-code screen and the language page show the language's
// texts, every character of them has a glyph, and nothing is cut or overlaps at 1024 x 700 and
// 1920 x 1080.
#include <QAbstractButton>
#include <QApplication>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QLabel>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/channel/display_channel.h"
#include "core/common/command_ids.h"
#include "core/common/request_codes.h"
#include "core/screens/fake_channel.h"
#include "core/screens/screen_table.h"
#include "core/settings/settings_store.h"
#include "core/texts/language_file.h"
#include "core/texts/res_api.h"
#include "platform/paths.h"
#include "ui/base/bottom_bar.h"
#include "ui/display_request.h"
#include "ui/frame/bars.h"
#include "ui/frame/main_frame.h"
#include "ui/glyph_check.h"
#include "ui/layout_check.h"
#include "ui/own_channel.h"
#include "ui/resources/text_fit.h"
#include "ui/resources/ui_fonts.h"
#include "ui/screens/dtc_view.h"
#include "ui/screens/main_page_view.h"
#include "ui/scripted_message_box.h"
#include "ui/setup/setup_view.h"
#include "ui/test_session.h"
#include "ui/widgets/multi_ctrl.h"

namespace fs = std::filesystem;

// Found by argument-dependent lookup (QSize is in the global namespace): "1024x700".
static void PrintTo(const QSize& size, std::ostream* os) { *os << size.width() << "x" << size.height(); }

namespace torqwin::ui {
namespace {

const auto* const kOwnChannel = ::testing::AddGlobalTestEnvironment(new test::OwnChannel("i35-ui-languages-"));

// What a technician of each language reads, written here rather than taken from the files: a
// language whose file is not loaded shows English and fails.
struct Expected {
  const char* code;
  const char* diagnoseTile;  // 0x10090001
  const char* codeHeader;    // 0x10000211, the trouble-code list's first column
  const char* back;          // 0x1000000D, the bottom bar's Back
  const char* ownTitle;      // the language's own entry on the language page
};
const Expected kLanguages[] = {
    {"EN", "Diagnostic service system", "DTC", "Back", "English"},
    {"CZ", "Diagnostický systém", "Kód závady", "Zpět", "Čeština"},
    {"DE", "Diagnose-Servicesystem", "Fehlercode", "Zurück", "Deutsch"},
    {"FR", "Système de diagnostic", "Code défaut", "Retour", "Français"},
    {"IT", "Sistema di diagnosi", "Codice errore", "Indietro", "Italiano"},
    {"JP", "診断サービスシステム", "故障コード", "戻る", "日本語"},
    {"PL", "System diagnostyczny", "Kod błędu", "Powrót", "Polski"},
    {"PT", "Sistema de diagnóstico", "Código de avaria", "Voltar", "Português"},
    {"RU", "Система диагностики", "Код неисправности", "Назад", "Русский"},
    {"SP", "Sistema de diagnóstico", "Código de avería", "Atrás", "Español"},
    {"TR", "Teşhis hizmet sistemi", "Arıza kodu", "Geri", "Türkçe"},
};
const std::string kDemo = std::string(TORQWIN_DEMO_DIR) + "/";

// Test names and failure messages name the language and the window size.
void PrintTo(const Expected& e, std::ostream* os) { *os << e.code; }

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

using core::test::AppendString;

// Every text the window shows: labels, buttons (our painted ones too), list headers and cells of
// the shown page.
std::vector<QString> shownTexts(QWidget* root) {
  std::vector<QString> texts;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (const auto* label = qobject_cast<QLabel*>(w)) texts.push_back(label->text());
    if (const auto* button = qobject_cast<QAbstractButton*>(w)) texts.push_back(button->text());
    if (auto* list = qobject_cast<CMultiCtrl*>(w)) {
      for (int c = 0; c < list->list().ColumnCount(); ++c)
        texts.push_back(QString::fromStdString(list->list().HeaderText(c)));
      const int end = std::min(list->RowCount(), list->FirstRowOfPage() + list->list().RowsOnPage());
      for (int row = list->FirstRowOfPage(); row < end; ++row)
        for (int c = 0; c < list->list().ColumnCount(); ++c) texts.push_back(list->GetCellText(row, c));
    }
  }
  return texts;
}

class LanguagesTest : public ::testing::TestWithParam<std::tuple<Expected, QSize>> {
 protected:
  static void SetUpTestSuite() { UiFonts::init(QStringLiteral("Arial")); }  // the shell's face

  void SetUp() override {
    const Expected& e = std::get<0>(GetParam());
    home_ = fs::temp_directory_path() / ("i35-languages-" + std::to_string(::getpid()));
    fs::create_directories(home_);
    // The program folder holds the language files, as an installed one does (the language page
    // offers only languages whose file it finds there).
    fs::copy(kDemo + "SysString", home_ / "SysString",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    platform::SetProgramFolder(home_.string() + "/");
    ASSERT_TRUE(platform::WriteFileAtomically(
        (home_ / "Config.xml").string(),
        std::string("<Config><COMMON><LANGUAGE CURMODE=\"") + e.code + "\"/></COMMON></Config>"));
    ASSERT_TRUE(core::LoadSettings((home_ / "Config.xml").string()));
    // Start-up: the language, then its texts from the demo program folder's files.
    core::CResAPI::SetLanguage(e.code);
    core::CResAPI::SetAppPath(kDemo);
    ASSERT_TRUE(core::CResAPI::LoadStringResource());
    ASSERT_EQ(core::CResAPI::GetLanguage(), e.code);
    core::CResAPI::SetLanguageList(core::DiscoverLanguages(kDemo));

    test::OpenDisplayChannel();
    frame_ = std::make_unique<CMainFrame>(torqwin::test::TestSession(), box_,
                                          CMainFrame::Options{false, std::get<1>(GetParam())});
    frame_->show();
    frame_->SwitchScreen(core::screen::kMainPage, true);
    frame_->activateWindow();
  }
  void TearDown() override {
    frame_.reset();
    core::Display().ReleaseChannel();
    core::CResAPI::SetLanguage("EN");
    fs::remove_all(home_);
    core::CResAPI::SetAppPath(home_.string() + "/");  // no language file: the built-in table
    core::CResAPI::LoadStringResource();
  }

  // What the dispatcher does with a request for `screen`.
  void dispatch(uint8_t code, int screen, const std::vector<uint8_t>& payload, uint8_t flag) {
    ASSERT_TRUE(test::PutRequest(code, payload, flag));
    frame_->SwitchScreen(screen, true);
    frame_->LoadRequest(screen);
  }

  // Nothing cut, nothing overlapping, every character drawn.
  void checkScreen(const char* name) {
    QApplication::processEvents();
    SCOPED_TRACE(name);
    std::string faults;
    for (const std::string& f : test::LayoutFaults(frame_.get())) faults += "\n  " + f;
    // A text control that shows only a part of itself (cut by a scroll area or a page's edge).
    for (QWidget* w : frame_->findChildren<QWidget*>()) {
      if (!w->isVisible() || test::ShownText(w).trimmed().isEmpty()) continue;
      const QRect visible = test::VisibleRectIn(w, frame_.get());
      if (!visible.isEmpty() && visible.size() != w->size())
        faults += "\n  " + test::LayoutName(w) + " \"" + test::ShownText(w).toStdString() + "\" shows " +
                  std::to_string(visible.width()) + " x " + std::to_string(visible.height()) + " of " +
                  std::to_string(w->width()) + " x " + std::to_string(w->height());
    }
    EXPECT_TRUE(faults.empty()) << faults;
    for (const QString& text : shownTexts(frame_.get())) {
      const auto missing = test::MissingGlyphs(text, UiFonts::defaultText());
      EXPECT_TRUE(missing.empty()) << "\"" << text.toStdString() << "\" lacks " << test::CodePoints(missing);
    }
  }

  test::ScriptedMessageBox box_;
  std::unique_ptr<CMainFrame> frame_;
  fs::path home_;
};

TEST_P(LanguagesTest, MainPageTroubleCodesAndLanguagePageShowTheLanguage) {
  const Expected& e = std::get<0>(GetParam());
  auto* page = static_cast<CMainPageView*>(frame_->view(core::screen::kMainPage));
  EXPECT_EQ(page->tile(core::cmd::kDiagnose)->text(), q(e.diagnoseTile));
  EXPECT_EQ(page->tile(core::cmd::kDiagnose)->toolTip(), q(e.diagnoseTile));
  checkScreen("main page");

  // A trouble-code screen: the frame's own texts (headers, Back) follow the language, the
  // program's texts are shown as they come.
  std::vector<uint8_t> p{0, 2};
  AppendString(p, "Блок управления двигателем / エンジン制御ユニット");
  for (const char* cell : {"P0300", "Обнаружены случайные/множественные пропуски зажигания", "Сохранённый", "P0420",
                           "触媒効率がしきい値未満（バンク 1）", "記憶"})
    AppendString(p, cell);
  dispatch(core::request::kTroubleCodes, core::screen::kDtc, p, 0x80);
  auto* dtc = static_cast<CDtcView*>(frame_->view(core::screen::kDtc));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dtc->parsePending(); }, 5000));
  EXPECT_EQ(QString::fromStdString(dtc->list()->list().HeaderText(0)), q(e.codeHeader));
  EXPECT_EQ(dtc->list()->RowCount(), 2);
  // A header cut with an ellipsis shows itself whole as a tooltip ("Код неисправности" in the
  // narrow code column at 1024 x 700); one that fits shows none ("DTC").
  CMultiCtrl* rows = dtc->list();
  const QPoint header(20, rows->rowRect(0).top() / 2);
  QHelpEvent help(QEvent::ToolTip, header, rows->mapToGlobal(header));
  QApplication::sendEvent(rows, &help);
  const bool tip = QToolTip::isVisible();
  if (std::string(e.code) == "RU" && std::get<1>(GetParam()).width() == 1024) {
    EXPECT_TRUE(tip);
  }
  if (std::string(e.code) == "EN") {
    EXPECT_FALSE(tip);
  }
  if (tip) {
    EXPECT_EQ(QToolTip::text(), q(e.codeHeader));
  }
  QToolTip::hideText();
  bool backShown = false;
  for (auto* button : frame_->bottomBar()->findChildren<QAbstractButton*>())
    backShown = backShown || (button->isVisible() && button->text() == q(e.back));
  EXPECT_TRUE(backShown) << "no visible \"" << e.back << "\" on the bottom bar";
  checkScreen("trouble codes");
  // Back answers the program and leaves the screen as in every language.
  dtc->onCommand(core::cmd::kBack);

  // The language page: every shipped language, each under its title in this language, the
  // current one checked.
  frame_->SwitchScreen(core::screen::kSettings, true);
  auto* setup = static_cast<CSetupView*>(frame_->view(core::screen::kSettings));
  const auto& buttons = setup->languageButtons();
  ASSERT_EQ(buttons.size(), 11u);
  QStringList codes;
  for (const auto* b : buttons) codes << b->objectName();
  EXPECT_EQ(codes.join(' '), "CZ DE EN FR IT JP PL PT RU SP TR");
  for (const auto* b : buttons) {
    EXPECT_EQ(b->text(),
              QString::fromStdString(core::CResAPI::GetLanguageTitle(b->objectName().toStdString()).substr(3)));
    EXPECT_EQ(b->isChecked(), b->objectName() == e.code) << b->objectName().toStdString();
    if (b->objectName() == e.code) {
      EXPECT_EQ(b->text(), q(e.ownTitle));
    }
  }
  checkScreen("language page");
}

// Every screen as the frame shows it before a request (the settings screen with each of its
// own pages): longer texts wrap or are cut with an ellipsis by the control itself, never by the
// screen's edge or another text. (The focus is not asked for: some screens start with nothing
// to focus until they have content.)
TEST_P(LanguagesTest, EveryScreenKeepsItsTextsWhole) {
  const int screens[] = {305, 445, 446, 476, 492, 295, 493, 494, 505,   510, 515, 286,   131, 136, 137, 138, 158,
                         159, 160, 161, 162, 164, 165, 506, 166, 10056, 167, 168, 10046, 249, 491, 520, 525};
  const auto check = [this](const std::string& name) {
    QApplication::processEvents();
    std::string faults;
    for (const std::string& f : test::LayoutFaults(frame_.get()))
      if (f.find("keyboard focus") == std::string::npos) faults += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << name << ":" << faults;
  };
  for (int id : screens) {
    frame_->SwitchScreen(id, true);
    check("screen " + std::to_string(id));
  }
  frame_->SwitchScreen(core::screen::kSettings, true);
  auto* setup = static_cast<CSetupView*>(frame_->view(core::screen::kSettings));
  for (const auto entry : {core::SetupEntry::RunMode, core::SetupEntry::UnitSelection, core::SetupEntry::WindowSize,
                           core::SetupEntry::Log}) {
    setup->selectEntry(entry);
    check("settings page " + std::to_string(static_cast<int>(entry)));
  }
}

std::string paramName(const ::testing::TestParamInfo<std::tuple<Expected, QSize>>& info) {
  const QSize size = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).code) + "_" + std::to_string(size.width()) + "x" +
         std::to_string(size.height());
}

INSTANTIATE_TEST_SUITE_P(ShippedLanguages, LanguagesTest,
                         ::testing::Combine(::testing::ValuesIn(kLanguages),
                                            ::testing::Values(QSize(1024, 700), QSize(1920, 1080))),
                         paramName);

// The glyph check can fail: a character no installed font has is found, in any text.
TEST(GlyphCheck, FindsACharacterNoFontHas) {
  UiFonts::init(QStringLiteral("Arial"));
  EXPECT_TRUE(test::MissingGlyphs(q("Код неисправности 故障コード Arıza"), UiFonts::defaultText()).empty());
  EXPECT_EQ(test::MissingGlyphs(QString::fromUcs4(U"P0300 \uE000\uE001\uE000"), UiFonts::defaultText()),
            (std::vector<char32_t>{U'\uE000', U'\uE001'}));
}

// Lines of Japanese are taller than the font's own line spacing (their glyphs come from a fallback
// font): a box of two lines of the font keeps two Latin or Cyrillic lines but one Japanese line,
// cut with an ellipsis, never a second line clipped at the bottom.
TEST(TextFit, ABoxKeepsTheLinesThatFitAsDrawn) {
  UiFonts::init(QStringLiteral("Arial"));
  const QFont font = UiFonts::sized(11, true);
  const int width = 92, twoLines = 2 * QFontMetrics(font).lineSpacing();
  for (const char* latin : {"Diagnostic service system", "Система диагностики"}) {
    const QString fitted = elideToBox(q(latin), font, width, twoLines, 2);
    EXPECT_EQ(fitted.count('\n'), 1) << latin;
    EXPECT_LE(drawnHeight(fitted, font), twoLines) << latin;
  }
  const QString japanese = q("診断サービスシステム");
  EXPECT_GT(drawnHeight(elideToLines(japanese, font, width, 2), font), twoLines);
  const QString fitted = elideToBox(japanese, font, width, twoLines, 2);
  EXPECT_EQ(fitted.count('\n'), 0);
  EXPECT_TRUE(fitted.endsWith(QChar(0x2026))) << fitted.toStdString();
  EXPECT_LE(drawnHeight(fitted, font), twoLines);
  // With the room of its drawn height it keeps both lines.
  EXPECT_EQ(elideToBox(japanese, font, width, drawnHeight(elideToLines(japanese, font, width, 2), font), 2).count('\n'),
            1);
}

// The language's character set picks the font of Han characters: Japanese forms for JP (128),
// Chinese Simplified forms for CN (134); a Latin language leaves it to the system.
TEST(TextFit, HanCharactersTakeTheFormsOfTheLanguage) {
  // The font that draws a character, as a text layout of the shell's font picks it.
  const auto drawingFamily = [](const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.front().rawFont().familyName();
  };
  const QString han = QString::fromUcs4(U"\u76F4");  // 直: its Japanese and Chinese forms differ
  // Each case at a size of its own: a font once used keeps the fallback it was made with.
  const struct {
    int charset;
    int pixelSize;
    const char* han;  // the family the shell's fonts fall back to for Han characters
  } cases[] = {{128, 41, "Noto Sans CJK JP"}, {134, 43, "Noto Sans CJK SC"}, {136, 45, "Noto Sans CJK TC"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    const QString family = UiFonts::init(QStringLiteral("Arial"), c.charset);
    EXPECT_TRUE(QFont::substitutes(family).contains(QString::fromLatin1(c.han), Qt::CaseInsensitive));
    EXPECT_EQ(drawingFamily(han, UiFonts::sized(c.pixelSize)), QString::fromLatin1(c.han));
    EXPECT_EQ(drawingFamily(QStringLiteral("P0300"), UiFonts::sized(c.pixelSize)), family);  // Latin stays
  }
  const QString family = UiFonts::init(QStringLiteral("Arial"), 204);  // Russian: the system's fallback
  EXPECT_TRUE(QFont::substitutes(family).isEmpty());
  UiFonts::init(QStringLiteral("Arial"));
}

// Every text of every shipped language file has its glyphs, not only the ones these screens show.
TEST(GlyphCheck, EveryTextOfEveryShippedLanguageIsDrawn) {
  UiFonts::init(QStringLiteral("Arial"));
  const auto codes = core::DiscoverLanguages(kDemo);
  EXPECT_EQ(codes.size(), 11u);
  for (const std::string& code : codes) {
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(core::LanguageFilePath(code, kDemo), bytes)) << code;
    const auto items = core::ParseLanguageFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_GT(items.size(), 40u) << code;
    for (const auto& item : items) {
      const auto missing = test::MissingGlyphs(QString::fromStdString(item.text), UiFonts::defaultText());
      EXPECT_TRUE(missing.empty()) << code << " " << std::hex << item.id << " lacks " << test::CodePoints(missing);
    }
  }
}

}  // namespace
}  // namespace torqwin::ui
