#include "loader/payload_unpack.h"

#include <cstdlib>
#include <cstring>

#include "loader/bundle_format.h"
#include "loader/unpack_folder.h"
#include "platform/handles.h"
#include "platform/wide_text.h"

extern "C" {
#include "LzmaDec.h"
}

namespace loader {

namespace {

void* LzmaAlloc(void*, size_t size) { return malloc(size); }
void LzmaFree(void*, void* block) { free(block); }
ISzAlloc g_lzmaAlloc = {LzmaAlloc, LzmaFree};

// Takes the record stream piece by piece and makes its folders and files.
class RecordWriter {
public:
    RecordWriter(const std::wstring& root, bool replace, std::wstring* what, UnpackProgress progress, void* context,
                 uint64_t total)
        : m_root(root), m_replace(replace), m_what(what), m_progress(progress), m_context(context), m_total(total) {}

    // False when a record is malformed or can't be written (result()).
    bool Feed(const unsigned char* data, size_t size) {
        while (size > 0) {
            if (m_state == State::kData) {
                const size_t piece = m_left < size ? static_cast<size_t>(m_left) : size;
                DWORD written = 0;
                if (!WriteFile(m_file.get(), data, static_cast<DWORD>(piece), &written, nullptr) || written != piece)
                    return Fail(UnpackResult::kWriteFailed, L"can't write " + m_path);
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

    bool Finished() const { return m_state == State::kEnd; }
    UnpackResult result() const { return m_result; }

private:
    enum class State { kKind, kNameLength, kName, kFileSize, kData, kEnd };

    bool Fail(UnpackResult result, const std::wstring& what) {
        m_result = result;
        *m_what = what;
        return false;
    }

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
                Expect(State::kEnd, 0);
            } else if (m_kind == bundle::kFolderRecord || m_kind == bundle::kFileRecord) {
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
            m_file.reset(CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, m_replace ? CREATE_ALWAYS : CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!m_file) return Fail(UnpackResult::kWriteFailed, L"can't make " + m_path);
            Expect(State::kData, 0);
            if (m_left == 0) EndFile();
            return true;
        case State::kData:
        case State::kEnd:
            break;
        }
        return Fail(UnpackResult::kDamaged, L"a record out of order");
    }

    bool MakeFolder() {
        if (CreateDirectoryW(m_path.c_str(), nullptr)) return true;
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
    uint64_t m_left = 0;
    UnpackResult m_result = UnpackResult::kDone;
};

}  // namespace

UnpackResult UnpackPayload(HANDLE file, const PayloadPlace& place, const std::wstring& root, bool replace,
                           UnpackProgress progress, void* context, std::wstring* what) {
    unsigned char header[bundle::kPayloadHeaderSize];
    if (!ReadAt(file, place.offset, header, sizeof header)) {
        *what = L"can't read the payload";
        return UnpackResult::kDamaged;
    }
    CLzmaProps props;
    if (LzmaProps_Decode(&props, header, bundle::kLzmaPropsSize) != SZ_OK || props.dicSize > bundle::kMaxDictionary) {
        *what = L"the payload's compression settings are damaged";
        return UnpackResult::kDamaged;
    }
    // The dictionary never needs to be larger than what it unpacks.
    uint64_t dictionary = props.dicSize;
    if (dictionary > place.unpackedSize) dictionary = place.unpackedSize;
    if (dictionary < 4096) dictionary = 4096;

    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    if (LzmaDec_AllocateProbs(&decoder, header, bundle::kLzmaPropsSize, &g_lzmaAlloc) != SZ_OK) {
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
    std::string inputStorage(256 * 1024, '\0');
    unsigned char* input = reinterpret_cast<unsigned char*>(&inputStorage[0]);
    uint64_t inOffset = place.offset + sizeof header;
    uint64_t inLeft = place.size - sizeof header;
    size_t inPos = 0;
    size_t inSize = 0;
    uint64_t outLeft = place.unpackedSize;
    UnpackResult result = UnpackResult::kDone;
    while (outLeft > 0) {
        if (inPos == inSize && inLeft > 0) {
            inSize = inLeft < inputStorage.size() ? static_cast<size_t>(inLeft) : inputStorage.size();
            if (!ReadAt(file, inOffset, input, static_cast<DWORD>(inSize))) {
                *what = L"can't read the payload";
                result = UnpackResult::kDamaged;
                break;
            }
            inOffset += inSize;
            inLeft -= inSize;
            inPos = 0;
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
    free(dic);
    decoder.dic = nullptr;
    LzmaDec_FreeProbs(&decoder, &g_lzmaAlloc);
    return result;
}

}  // namespace loader
