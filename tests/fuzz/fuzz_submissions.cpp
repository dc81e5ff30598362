// Feeds arbitrary bytes to the standard CSV reader and the submission-system readers, and checks what the import
// relies on: every row has a field and a line number in order, every text is valid UTF-8 after decoding, and
// whatever a reader accepts leaves a database whose references all resolve.
#include "ConferenceDB.h"
#include "imports/CsvTable.h"
#include "imports/SubmissionImport.h"
#include "imports/TextTools.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CsvTable table;
    std::string error;
    if (ParseCsv(bytes, table, error)) {
        if (table.rows.size() != table.lines.size())
            __builtin_trap();
        for (size_t r = 0; r < table.rows.size(); ++r)
            if (table.rows[r].empty() || table.lines[r] == 0 || (r > 0 && table.lines[r] <= table.lines[r - 1]))
                __builtin_trap();
    } else if (error.empty() || !table.rows.empty()) {
        __builtin_trap();
    }
    bool converted = false;
    if (!IsValidUtf8(DecodeImportedText(bytes, converted)))
        __builtin_trap();

    // The same bytes as every file of every system; the part after the first NUL, when there is one, as the
    // second file.
    const size_t nul = bytes.find('\0');
    const SubmissionFile a{"a.csv", bytes.substr(0, nul)};
    const SubmissionFile b{"b.csv", nul == std::string::npos ? bytes : bytes.substr(nul + 1)};
    ConferenceDB db;
    for (int system = 0; system < 3; ++system) {
        SubmissionBatch batch;
        bool ok = system == 0   ? ReadHotCrp(a, &b, batch, error)
                  : system == 1 ? ReadEasyChair(a, b, batch, error)
                                : ReadCmt(a, batch, error);
        if (!ok && !batch.works.empty())
            __builtin_trap();
        if (ok)
            ApplySubmissions(db, batch);
    }
    if (!db.Validate())
        __builtin_trap();
    return 0;
}
