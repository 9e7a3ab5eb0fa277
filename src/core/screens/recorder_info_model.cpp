/*
 * Lists the recordings that match a vehicle and language and plays or deletes the selected one.
 * Enter loads the index and Fill maps each table row to a record number in rows_, which Play and
 * Delete use to find the record. Leave writes the index back and drops it, so Enter must run again
 * before further use.
 */
#include "core/screens/recorder_info_model.h"

namespace torqwin::core {

RecorderInfoModel::RecorderInfoModel(MultiList& list, std::string folder)
    : list_(list), folder_(folder), index_(std::move(folder)) {}

void RecorderInfoModel::Enter(const std::string& vehicle, const std::string& language) {
  vehicle_ = vehicle;
  language_ = language;
  // A new manager is built here so that a folder given to SetFolder takes effect.
  index_ = CDSRecorderInfoMgr(folder_);
  open_ = index_.Load();
  Fill();
}

void RecorderInfoModel::Fill() {
  rows_ = index_.RecordsOf(vehicle_, language_);
  // Row numbers may mean other records after a refill, so the old selection is dropped.
  selected_ = -1;
  list_.Clear();
  list_.SetColumns(2);
  for (size_t i = 0; i < rows_.size(); ++i) {
    list_.AddRow();
    const RecordingInfo& info = index_.Get(rows_[i]);
    list_.SetCellText(static_cast<int>(i), 0, info.startTime);
    list_.SetCellText(static_cast<int>(i), 1, info.menuPath);
  }
}

void RecorderInfoModel::ClickRow(int row) {
  selected_ = row >= 0 && row < RowCount() ? row : -1;
  list_.Select(selected_ >= 0 ? selected_ : MultiList::kClearSelection);
}

// The row must be from 0 to RowCount() - 1; it is not checked here.
const RecordingInfo& RecorderInfoModel::RowInfo(int row) const { return index_.Get(rows_[static_cast<size_t>(row)]); }

bool RecorderInfoModel::Play(CDSRecord& record, std::string* error) {
  record.Clear();
  if (selected_ < 0) return false;
  const bool loaded = record.Load(index_.PathOf(rows_[static_cast<size_t>(selected_)]), error);
  // Must follow the load, because it clears rows_ and selected_, which give the path.
  Leave();
  return loaded;
}

bool RecorderInfoModel::Delete(std::string* error) {
  if (selected_ < 0) return false;
  const bool deleted = index_.Delete(rows_[static_cast<size_t>(selected_)], error);
  Fill();
  return deleted;
}

void RecorderInfoModel::Leave() {
  // Only an index that was read is written back (a failed read must not empty the file).
  if (open_) index_.Rewrite();
  // A second Leave then skips the rewrite.
  open_ = false;
  index_ = CDSRecorderInfoMgr(folder_);
  rows_.clear();
  selected_ = -1;
}

}  // namespace torqwin::core
