/*
 * Translates the demo's texts, with the English wording itself as the key. LanguageOfStartAnswer
 * takes a language code out of the answer to the start request, SetDemoLanguage turns it into one
 * shared index, and Tr uses that index to pick a column of the text table. English has no column:
 * it is index -1, the state before a language is set and after an unknown code. Set the language
 * before fetching texts, as strings returned earlier do not change.
 */
#include "demo_texts.h"

#include <array>
#include <map>

namespace torqwin::demo {
namespace {

// The languages the demo vehicle is installed in besides English (SCAN\EUROPE\DEMO\<code>\).
constexpr std::array<const char*, 3> kLanguages{"FR", "RU", "JP"};

// Tr uses `texts` without a null check, so each row needs a text for each language: a left-out one
// would be a null pointer, from which no std::string may be built.
struct Row {
  // The lookup key, which must match the text at the Tr call byte for byte, line breaks and final
  // full stop included.
  const char* english;
  // Sized by kLanguages, so a new language there needs a new column in the rows as well. For
  // "History", index 0 (FR) gives "Historique".
  std::array<const char*, kLanguages.size()> texts;  // in the order of kLanguages
};

// clang-format off
const Row kRows[] = {
    // The systems of the demo car and the end of the diagnosis.
    {"Engine control module", {"Calculateur moteur", "Блок управления двигателем", "エンジン制御ユニット"}},
    {"Anti-lock braking system", {"Système antiblocage (ABS)", "Антиблокировочная система (ABS)", "アンチロックブレーキ (ABS)"}},
    {"Airbag (SRS)", {"Airbag (SRS)", "Подушки безопасности (SRS)", "エアバッグ (SRS)"}},
    {"Message gallery", {"Galerie des messages", "Галерея сообщений", "メッセージ一覧"}},
    {"Input and information screens", {"Écrans de saisie et d'information", "Экраны ввода и информации", "入力・情報画面"}},
    {"Diagnostic screens", {"Écrans de diagnostic", "Экраны диагностики", "診断画面"}},
    {"End diagnosis", {"Terminer le diagnostic", "Завершить диагностику", "診断終了"}},
    {"End the diagnosis of this vehicle?", {"Terminer le diagnostic de ce véhicule ?", "Завершить диагностику этого автомобиля?", "この車両の診断を終了しますか？"}},
    // The functions of a system.
    {"Read trouble codes", {"Lire les codes défauts", "Чтение кодов неисправностей", "故障コード読み取り"}},
    {"Clear trouble codes", {"Effacer les codes défauts", "Стирание кодов неисправностей", "故障コード消去"}},
    {"ECU identification", {"Identification du calculateur", "Идентификация ЭБУ", "ECU 識別"}},
    {"Adaptation reset", {"Réinitialisation des adaptations", "Сброс адаптаций", "学習値リセット"}},
    {"No trouble codes are stored in this module.", {"Aucun code défaut n'est enregistré dans ce calculateur.", "В этом блоке нет сохранённых кодов неисправностей.", "このユニットに故障コードは記録されていません。"}},
    {"Clear all trouble codes of this module?", {"Effacer tous les codes défauts de ce calculateur ?", "Стереть все коды неисправностей этого блока?", "このユニットの故障コードをすべて消去しますか？"}},
    {"The trouble codes have been cleared.", {"Les codes défauts ont été effacés.", "Коды неисправностей стёрты.", "故障コードを消去しました。"}},
    {"Part number: 04E 906 027 JT\nSoftware version: 4125\nHardware version: H13\nCoding: 0000072",
     {"Référence : 04E 906 027 JT\nVersion logicielle : 4125\nVersion matérielle : H13\nCodage : 0000072",
      "Номер детали: 04E 906 027 JT\nВерсия ПО: 4125\nВерсия оборудования: H13\nКодирование: 0000072",
      "部品番号: 04E 906 027 JT\nソフトウェアバージョン: 4125\nハードウェアバージョン: H13\nコーディング: 0000072"}},
    {"The adaptation values will be reset. Make sure the engine is off.", {"Les valeurs d'adaptation vont être réinitialisées. Vérifiez que le moteur est arrêté.", "Значения адаптации будут сброшены. Убедитесь, что двигатель заглушен.", "学習値をリセットします。エンジンが停止していることを確認してください。"}},
    {"The adaptation values have been reset.", {"Les valeurs d'adaptation ont été réinitialisées.", "Значения адаптации сброшены.", "学習値をリセットしました。"}},
    // The diagnostic screens' menu.
    {"Read trouble codes (airbag, two tables)", {"Lire les codes défauts (airbag, deux tables)", "Чтение кодов (подушки, две таблицы)", "故障コード読み取り（エアバッグ、2 テーブル）"}},
    {"Live data: engine", {"Données en direct : moteur", "Текущие данные: двигатель", "データモニター：エンジン"}},
    {"Live data: all items", {"Données en direct : tous les paramètres", "Текущие данные: все параметры", "データモニター：全項目"}},
    {"Live data: text items", {"Données en direct : textes", "Текущие данные: текстовые параметры", "データモニター：テキスト項目"}},
    {"Actuator test: fuel pump", {"Test actionneurs : pompe à carburant", "Тест исполнительных механизмов: топливный насос", "アクティブテスト：燃料ポンプ"}},
    {"Actuator test: choose", {"Test actionneurs : au choix", "Тест исполнительных механизмов: выбор", "アクティブテスト：選択"}},
    {"Service reset", {"Remise à zéro entretien", "Сброс сервисного интервала", "サービスリセット"}},
    {"Erase adaptation (progress)", {"Effacer les adaptations (progression)", "Стирание адаптаций (ход выполнения)", "学習値消去（進捗）"}},
    {"Live data: four items", {"Données en direct : quatre paramètres", "Текущие данные: четыре параметра", "データモニター：4 項目"}},
    {"Engine data (1/2)", {"Données moteur (1/2)", "Данные двигателя (1/2)", "エンジンデータ (1/2)"}},
    {"Engine data (2/2)", {"Données moteur (2/2)", "Данные двигателя (2/2)", "エンジンデータ (2/2)"}},
    {"All items", {"Tous les paramètres", "Все параметры", "全項目"}},
    // Trouble codes: statuses and repair help.
    {"Current", {"Présent", "Текущий", "現在"}},
    {"Stored", {"Mémorisé", "Сохранённый", "記憶"}},
    {"Pending", {"En attente", "Ожидающий", "保留"}},
    {"Intermittent", {"Intermittent", "Периодический", "断続"}},
    {"History", {"Historique", "История", "履歴"}},
    {"Repair help", {"Aide à la réparation", "Помощь в ремонте", "修理ヘルプ"}},
    {"check the air flow sensor connector and its 5 V supply.", {"vérifiez le connecteur du débitmètre d'air et son alimentation 5 V.", "проверьте разъём датчика расхода воздуха и его питание 5 В.", "エアフローセンサーのコネクターと 5 V 電源を点検してください。"}},
    {"check spark plugs, ignition coils and injectors of all cylinders.", {"vérifiez les bougies, les bobines d'allumage et les injecteurs de tous les cylindres.", "проверьте свечи, катушки зажигания и форсунки всех цилиндров.", "全気筒のスパークプラグ、イグニッションコイル、インジェクターを点検してください。"}},
    {"check the catalytic converter and the downstream oxygen sensor.", {"vérifiez le catalyseur et la sonde lambda aval.", "проверьте каталитический нейтрализатор и кислородный датчик после него.", "触媒と下流側 O2 センサーを点検してください。"}},
    {"no repair help is stored for this code.", {"aucune aide à la réparation n'est enregistrée pour ce code.", "для этого кода нет данных по ремонту.", "このコードの修理ヘルプはありません。"}},
    {"No repair help is stored for the airbag system.", {"Aucune aide à la réparation n'est enregistrée pour le système airbag.", "Для системы подушек безопасности нет данных по ремонту.", "エアバッグシステムの修理ヘルプはありません。"}},
};
// clang-format on

int& LanguageIndex() {
  // One index for the whole program: SetDemoLanguage writes it, DemoLanguage and Tr read it.
  static int index = -1;  // English
  return index;
}

}  // namespace

void SetDemoLanguage(const std::string& code) {
  // Reset first, so a code that matches no entry ends in English and not in the language set
  // before. The comparison is exact: "RU" gives index 1, while "ru" gives -1.
  LanguageIndex() = -1;
  for (size_t i = 0; i < kLanguages.size(); ++i)
    if (code == kLanguages[i]) LanguageIndex() = static_cast<int>(i);
}

std::string DemoLanguage() { return LanguageIndex() < 0 ? "EN" : kLanguages[static_cast<size_t>(LanguageIndex())]; }

// A text without a row comes back in English, so a missing translation shows on the screen but
// does not stop the program.
std::string Tr(const std::string& english) {
  // Built once, on the first call, and kept for the whole run. Its pointers into kRows stay valid
  // because that table has static storage. With two rows of the same English text, emplace keeps
  // the first.
  static const std::map<std::string, const Row*> byEnglish = [] {
    std::map<std::string, const Row*> m;
    for (const Row& row : kRows) m.emplace(row.english, &row);
    return m;
  }();
  const int index = LanguageIndex();
  // Leaves before the table is used, since -1 cast to size_t would lie far outside `texts`.
  if (index < 0) return english;
  const auto it = byEnglish.find(english);
  return it == byEnglish.end() ? english : it->second->texts[static_cast<size_t>(index)];
}

// The code is the second zero-ended string after four leading bytes. With four bytes, "C:", a
// zero, "FR" and a zero, the directory ends at index 6, the code starts at 7 and its zero stands
// at 9, so "FR" is returned.
std::string LanguageOfStartAnswer(std::span<const uint8_t> answer) {
  size_t at = 4;
  while (at < answer.size() && answer[at] != 0) ++at;  // the vehicle data directory
  // Steps over the directory's zero. If there was none, `at` is now past the end, the next loop
  // does not run and the result is empty.
  ++at;
  std::string code;
  while (at < answer.size() && answer[at] != 0) code.push_back(static_cast<char>(answer[at++]));
  // A code with no closing zero counts as cut off and is dropped; the empty result makes
  // SetDemoLanguage choose English.
  if (at >= answer.size()) return {};
  return code;
}

}  // namespace torqwin::demo
