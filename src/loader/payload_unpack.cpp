#include "loader/payload_unpack.h"

#include <cstdlib>
#include <cstring>

#include <string>
#include <utility>
#include <vector>

#include "loader/bundle_format.h"
#include "loader/x86_calls.h"
#include "loader/unpack_folder.h"
#include "platform/sha256.h"
#include "platform/handles.h"
#include "platform/wide_text.h"

extern "C" {
#include "LzmaDec.h"
}

namespace loader {

namespace {

// The decoder's allocation callbacks, used for its probability tables; the dictionary is allocated
// separately in UnpackPayload.
void* LzmaAlloc(void*, size_t size) { return malloc(size); }
void LzmaFree(void*, void* block) { free(block); }
ISzAlloc g_lzmaAlloc = {LzmaAlloc, LzmaFree};

// Takes the record stream piece by piece and makes its folders and files.
class RecordWriter {
public:
    // what and context are borrowed and must outlive the writer. total serves just to report
    // progress.
    RecordWriter(const std::wstring& root, bool replace, std::wstring* what, UnpackProgress progress, void* context,
                 uint64_t total)
        : m_root(root), m_replace(replace), m_what(what), m_progress(progress), m_context(context), m_total(total) {}

    // False when a record is malformed or can't be written (result()).
    bool Feed(const unsigned char* data, size_t size) {
        while (size > 0) {
            if (m_state == State::kData) {
                const size_t piece = m_left < size ? static_cast<size_t>(m_left) : size;
                if (!TakeData(data, piece)) return false;
                data += piece;
                size -= piece;
                m_left -= piece;
                m_done += piece;
                if (m_left == 0) EndFile();
                continue;
            }
            if (m_state == State::kEnd) return Fail(UnpackResult::kDamaged, L"data after the end record");
            m_header[m_have++] = *data++;
            --size;
            ++m_done;
            if (m_have < m_need) continue;
            if (!TakeHeader()) return false;
        }
        return true;
    }

    // True once the end record has been taken; a stream that merely stops between two records
    // isn't finished.
    bool Finished() const { return m_state == State::kEnd; }
    UnpackResult result() const { return m_result; }

    // Closes the file being written and deletes every file written so far:
    // their bytes came from a payload that failed its check.
    void Discard() {
        m_file.reset();
        m_parted.clear();
        for (size_t at = 0; at < m_written.size(); at = m_written.find(L'\0', at) + 1)
            DeleteFileW(m_written.c_str() + at);
        m_written.clear();
    }

private:
    enum class State { kKind, kNameLength, kName, kFileSize, kPart, kData, kEnd };

    // A file written in parts: its handle is kept until the end record.
    struct PartedFile {
        platform::KernelHandle file;
        uint64_t size;
        uint64_t written;
        std::wstring path;
    };

    bool Fail(UnpackResult result, const std::wstring& what) {
        m_result = result;
        *m_what = what;
        return false;
    }

    // Sets what is gathered next and drops the old header bytes, so m_header must have been used
    // before this is called. The count has no effect for kData and kEnd, which Feed handles before
    // it looks at m_need.
    void Expect(State state, size_t bytes) {
        m_state = state;
        m_need = bytes;
        m_have = 0;
    }

    bool TakeHeader() {
        switch (m_state) {
        case State::kKind:
            m_kind = m_header[0];
            if (m_kind == bundle::kEndRecord) {
                return End();
            } else if (m_kind == bundle::kPartRecord) {
                Expect(State::kPart, 21);
            } else if (m_kind == bundle::kFolderRecord || m_kind == bundle::kFileRecord ||
                       m_kind == bundle::kPartedFileRecord) {
                Expect(State::kNameLength, 2);
            } else {
                return Fail(UnpackResult::kDamaged, L"a record of unknown kind");
            }
            return true;
        case State::kNameLength: {
            const size_t length = m_header[0] | (size_t(m_header[1]) << 8);
            if (length == 0 || length > bundle::kMaxNameLength) return Fail(UnpackResult::kDamaged, L"a name too long");
            Expect(State::kName, length);
            return true;
        }
        case State::kName: {
            const std::string name(reinterpret_cast<const char*>(m_header), m_have);
            if (!bundle::IsSafeName(name)) return Fail(UnpackResult::kDamaged, L"an unsafe name: " + platform::Wide(name));
            if (!m_names.Add(name))
                return Fail(UnpackResult::kDamaged, L"two names equal but for letter case: " + platform::Wide(name));
            m_path = m_root + L"\\" + platform::Wide(name);
            for (wchar_t& c : m_path)
                if (c == L'/') c = L'\\';
            if (m_kind == bundle::kFolderRecord) {
                if (!MakeFolder()) return false;
                Expect(State::kKind, 1);
            } else {
                Expect(State::kFileSize, 8);
            }
            return true;
        }
        case State::kFileSize:
            memcpy(&m_left, m_header, 8);
            // An existing file is replaced, never written through a link.
            if (m_replace && IsLink(m_path)) return Fail(UnpackResult::kWriteFailed, m_path + L" is a link");
            m_taken = 0;
            m_codeStart = m_codeEnd = 0;
            if (m_kind == bundle::kPartedFileRecord) return MakePartedFile();
            return StartFile();
        case State::kPart:
            return StartPart();
        case State::kData:
        case State::kEnd:
            break;
        }
        return Fail(UnpackResult::kDamaged, L"a record out of order");
    }

    bool StartFile() {
        m_file.reset(CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, m_replace ? CREATE_ALWAYS : CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!m_file) return Fail(UnpackResult::kWriteFailed, L"can't make " + m_path);
        Written();
        m_target = m_file.get();
        return StartData();
    }

    bool StartData() {
        m_staged = 0;
        m_codePosition = 0;
        Expect(State::kData, 0);
        if (m_left == 0) EndFile();
        return true;
    }

    void Written() {
        m_written += m_path;
        m_written += L'\0';
    }

    bool MakePartedFile() {
        m_parted.emplace_back();
        PartedFile& parted = m_parted.data()[m_parted.size() - 1];
        parted.file.reset(CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, m_replace ? CREATE_ALWAYS : CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!parted.file) return Fail(UnpackResult::kWriteFailed, L"can't make " + m_path);
        parted.size = m_left;
        parted.written = 0;
        parted.path = m_path;
        Written();
        Expect(State::kKind, 1);
        return true;
    }

    // A part: the file's number (32 bits), where the part goes (64), its
    // size (64) and whether it is code (8).
    bool StartPart() {
        uint32_t index;
        uint64_t offset;
        memcpy(&index, m_header, 4);
        memcpy(&offset, m_header + 4, 8);
        memcpy(&m_left, m_header + 12, 8);
        const unsigned char code = m_header[20];
        if (index >= m_parted.size() || code > 1) return Fail(UnpackResult::kDamaged, L"a part of no file");
        // data(): the index is checked above (and the library's checked
        // operator[] would bring its texts into the loader).
        PartedFile& parted = m_parted.data()[index];
        if (offset > parted.size || m_left > parted.size - offset || m_left > parted.size - parted.written)
            return Fail(UnpackResult::kDamaged, L"a part beyond its file");
        parted.written += m_left;
        m_path = parted.path;
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(parted.file.get(), position, nullptr, FILE_BEGIN))
            return Fail(UnpackResult::kWriteFailed, L"can't write " + m_path);
        m_target = parted.file.get();
        m_taken = 0;
        m_codeStart = 0;
        m_codeEnd = code ? m_left : 0;
        return StartData();
    }

    // Every file in parts must be whole.
    bool End() {
        for (const PartedFile& parted : m_parted)
            if (parted.written != parted.size) return Fail(UnpackResult::kDamaged, L"parts missing of " + parted.path);
        m_parted.clear();
        Expect(State::kEnd, 0);
        return true;
    }

    // The file's next size bytes; those of its code range go through the
    // call converter, by way of m_stage, as the decoder's window is read
    // only.
    bool TakeData(const unsigned char* data, size_t size) {
        while (size > 0) {
            if (m_taken < m_codeStart || m_taken >= m_codeEnd) {
                uint64_t piece = size;
                if (m_taken < m_codeStart && m_codeStart - m_taken < piece) piece = m_codeStart - m_taken;
                if (!Put(data, static_cast<size_t>(piece))) return false;
                data += piece;
                size -= static_cast<size_t>(piece);
                m_taken += piece;
                continue;
            }
            uint64_t piece = size;
            if (m_codeEnd - m_taken < piece) piece = m_codeEnd - m_taken;
            if (sizeof m_stage - m_staged < piece) piece = sizeof m_stage - m_staged;
            memcpy(m_stage + m_staged, data, static_cast<size_t>(piece));
            m_staged += static_cast<size_t>(piece);
            m_taken += piece;
            data += piece;
            size -= static_cast<size_t>(piece);
            size_t done = bundle::ConvertX86Calls(m_stage, m_staged, m_codePosition, false);
            if (m_taken == m_codeEnd) done = m_staged;
            if (!Put(m_stage, done)) return false;
            memmove(m_stage, m_stage + done, m_staged - done);
            m_staged -= done;
            m_codePosition += static_cast<uint32_t>(done);
        }
        return true;
    }

    bool Put(const unsigned char* data, size_t size) {
        DWORD written = 0;
        if (size > 0 && (!WriteFile(m_target, data, static_cast<DWORD>(size), &written, nullptr) || written != size))
            return Fail(UnpackResult::kWriteFailed, L"can't write " + m_path);
        return true;
    }

    bool MakeFolder() {
        if (CreateDirectoryW(m_path.c_str(), nullptr)) return true;
        // Fetched before GetFileAttributesW, which may overwrite it.
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(m_path.c_str());
        // Only a real folder is taken over, never a link to elsewhere.
        if (m_replace && error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
        return Fail(UnpackResult::kWriteFailed, L"can't make the folder " + m_path);
    }

    // Progress is told after each file too: a stretch of small files that
    // decodes from one piece of input can take seconds to write.
    void EndFile() {
        // Closes the file before the next record is read, so at most one file is open at a time.
        m_file.reset();
        Expect(State::kKind, 1);
        if (m_progress) m_progress(m_context, m_done, m_total);
    }

    std::wstring m_root;
    bool m_replace;
    std::wstring* m_what;
    UnpackProgress m_progress;
    void* m_context;
    uint64_t m_total;
    uint64_t m_done = 0;  // bytes of the unpacked stream taken so far
    State m_state = State::kKind;
    size_t m_need = 1;
    size_t m_have = 0;
    unsigned char m_header[bundle::kMaxNameLength];
    unsigned char m_kind = 0;
    std::wstring m_path;
    bundle::CaseFreeNames m_names;
    platform::KernelHandle m_file;
    uint64_t m_taken = 0;  // bytes of the file taken so far
    HANDLE m_target = nullptr;  // the file being written, or the one of the part
    std::vector<PartedFile> m_parted;
    uint64_t m_codeStart = 0;  // the code range of the file or part (none: both 0)
    uint64_t m_codeEnd = 0;
    uint32_t m_codePosition = 0;  // of m_stage[0] in the code range
    size_t m_staged = 0;
    unsigned char m_stage[64 * 1024];
    std::wstring m_written;  // the paths of the files made, each ended by a 0
    uint64_t m_left = 0;
    UnpackResult m_result = UnpackResult::kDone;
};
// Reads the payload from its start to its end, each byte once, and hashes
// what it hands out.
class PayloadReader {
public:
    PayloadReader(HANDLE file, const PayloadPlace& place) : m_file(file), m_offset(place.offset), m_left(place.size) {}

    // The next piece of at most size bytes into buffer; 0 at the end or
    // when the file can't be read (failed()).
    size_t Next(unsigned char* buffer, size_t size) {
        const size_t piece = m_left < size ? static_cast<size_t>(m_left) : size;
        if (piece == 0) return 0;
        if (!ReadAt(m_file, m_offset, buffer, static_cast<DWORD>(piece))) {
            m_failed = true;
            return 0;
        }
        m_digest.Add(buffer, piece);
        m_offset += piece;
        m_left -= piece;
        return piece;
    }

    bool failed() const { return m_failed; }
    bool AtEnd() const { return m_left == 0; }

    // Whether what was read is the payload whose SHA-256 is expected (all
    // of it read).
    bool Matches(const unsigned char* expected) {
        unsigned char sum[platform::Sha256::kSize];
        return m_left == 0 && !m_failed && m_digest.Finish(sum) && memcmp(sum, expected, sizeof sum) == 0;
    }

private:
    HANDLE m_file;
    uint64_t m_offset;
    uint64_t m_left;
    bool m_failed = false;
    platform::Sha256 m_digest;
};


}  // namespace

UnpackResult UnpackPayload(HANDLE file, const PayloadPlace& place, const std::wstring& root, bool replace,
                           UnpackProgress progress, void* context, std::wstring* what) {
    PayloadReader reader(file, place);
    std::string inputStorage(256 * 1024, '\0');
    unsigned char* input = reinterpret_cast<unsigned char*>(&inputStorage[0]);
    size_t inSize = reader.Next(input, inputStorage.size());
    if (inSize < bundle::kPayloadHeaderSize) {
        *what = L"can't read the payload";
        return UnpackResult::kDamaged;
    }
    uint64_t statedSize;
    memcpy(&statedSize, input + bundle::kLzmaPropsSize, sizeof statedSize);
    if (statedSize != place.unpackedSize) {
        *what = L"the payload's header doesn't match the trailer";
        return UnpackResult::kDamaged;
    }
    CLzmaProps props;
    if (LzmaProps_Decode(&props, input, bundle::kLzmaPropsSize) != SZ_OK || props.dicSize > bundle::kMaxDictionary) {
        *what = L"the payload's compression settings are damaged";
        return UnpackResult::kDamaged;
    }
    // The dictionary never needs to be larger than what it unpacks.
    uint64_t dictionary = props.dicSize;
    if (dictionary > place.unpackedSize) dictionary = place.unpackedSize;
    if (dictionary < 4096) dictionary = 4096;

    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    if (LzmaDec_AllocateProbs(&decoder, input, bundle::kLzmaPropsSize, &g_lzmaAlloc) != SZ_OK) {
        *what = L"out of memory";
        return UnpackResult::kWriteFailed;
    }
    unsigned char* dic = static_cast<unsigned char*>(malloc(static_cast<size_t>(dictionary)));
    if (dic == nullptr) {
        LzmaDec_FreeProbs(&decoder, &g_lzmaAlloc);
        *what = L"out of memory";
        return UnpackResult::kWriteFailed;
    }
    decoder.dic = dic;
    decoder.dicBufSize = static_cast<SizeT>(dictionary);
    LzmaDec_Init(&decoder);

    RecordWriter writer(root, replace, what, progress, context, place.unpackedSize);
    size_t inPos = bundle::kPayloadHeaderSize;
    uint64_t outLeft = place.unpackedSize;
    UnpackResult result = UnpackResult::kDone;
    while (outLeft > 0) {
        if (inPos == inSize && !reader.AtEnd()) {
            inSize = reader.Next(input, inputStorage.size());
            inPos = 0;
            if (inSize == 0) {
                *what = L"can't read the payload";
                result = UnpackResult::kDamaged;
                break;
            }
        }
        if (decoder.dicPos == decoder.dicBufSize) decoder.dicPos = 0;
        const SizeT start = decoder.dicPos;
        SizeT limit = decoder.dicBufSize;
        ELzmaFinishMode finish = LZMA_FINISH_ANY;
        if (outLeft <= limit - start) {
            limit = start + static_cast<SizeT>(outLeft);
            finish = LZMA_FINISH_END;
        }
        SizeT inProcessed = inSize - inPos;
        ELzmaStatus status;
        const SRes decoded = LzmaDec_DecodeToDic(&decoder, limit, input + inPos, &inProcessed, finish, &status);
        inPos += inProcessed;
        const SizeT produced = decoder.dicPos - start;
        outLeft -= produced;
        if (decoded != SZ_OK || (produced == 0 && inProcessed == 0)) {
            *what = L"the payload doesn't decode";
            result = UnpackResult::kDamaged;
            break;
        }
        if (!writer.Feed(dic + start, produced)) {
            result = writer.result();
            break;
        }
        if (progress) progress(context, place.unpackedSize - outLeft, place.unpackedSize);
    }
    if (result == UnpackResult::kDone && !writer.Finished()) {
        *what = L"the payload ends inside a record";
        result = UnpackResult::kDamaged;
    }
    // What the decoder didn't need is part of the payload all the same.
    while (result == UnpackResult::kDone && !reader.AtEnd() && reader.Next(input, inputStorage.size()) > 0) {
    }
    // A fault of the payload may show as anything above, but only the
    // digest of every byte read tells that what was written is the
    // payload the download was made with.
    if (result == UnpackResult::kDone && !reader.Matches(place.sha256)) {
        *what = reader.failed() ? L"can't read the payload"
                                : L"the payload's SHA-256 differs from the one recorded in the download";
        result = UnpackResult::kDamaged;
    }
    if (result != UnpackResult::kDone) writer.Discard();
    free(dic);
    decoder.dic = nullptr;
    LzmaDec_FreeProbs(&decoder, &g_lzmaAlloc);
    return result;
}

}  // namespace loader
