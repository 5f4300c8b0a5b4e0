#include "records/kifu_file.h"

namespace records {

void KifuFile::mnuVSave_Click() {}
void KifuFile::mnuSave_Click() {}
void KifuFile::FileClear(const QString&) {}
void KifuFile::AppendKifu(const QString&, const QString&) {}
QString KifuFile::SaveAsName(const QString& answer) { return answer; }
QString KifuFile::PathInProgramDir(const QString& fileName) const {
  return c_.programDir + "/" + fileName;
}

}  // namespace records
