/*
 * Decodes an LZMA stream and turns it into folders and files as the bytes come out. UnpackPayload
 * feeds compressed input to the decoder and hands each stretch of its window to RecordSink, a
 * state machine that gathers record headers and writes file data. Both share one UnpackOutcome:
 * the sink stores its failure there and returns false, and UnpackPayload then returns it
 * unchanged. IsSafeRecordName vets each name before it becomes part of a path.
 */
#include "bundle/payload_unpacker.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/handles.h"
#include "platform/wide_text.h"

extern "C" {
#include <LzmaDec.h>
}

namespace bundle {

namespace {

void* LzmaAlloc(void*, size_t size) { return malloc(size); }
void LzmaFree(void*, void* address) { free(address); }
// LzmaDec_Allocate and LzmaDec_Free must be given the same allocator, so that free gets what
// malloc returned.
ISzAlloc g_lzmaAlloc = {LzmaAlloc, LzmaFree};

// The decoder's state, freed once.
class Decoder {
public:
    // Construct nulls the buffer pointers, which lets the destructor run even when the properties
    // were refused and nothing was allocated.
    Decoder() { LzmaDec_Construct(&m_state); }
    ~Decoder() { LzmaDec_Free(&m_state, &g_lzmaAlloc); }
    // A copy would free the same buffers a second time.
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    CLzmaDec* get() { return &m_state; }

private:
    CLzmaDec m_state;
};

// Takes the unpacked stream in pieces of any size and acts on its records.
class RecordSink {
public:
    RecordSink(const std::wstring& folder, bool replaceExisting, UnpackOutcome* outcome)
        : m_folder(folder), m_replace(replaceExisting), m_outcome(outcome) {}

    // False when the stream is damaged or a write failed (the outcome says
    // which).
    bool Take(const uint8_t* data, size_t size) {
        while (size > 0) {
            // Nothing may follow the end record: a single further byte makes the stream damaged.
            if (m_state == State::kAfterEnd) return Damaged();
            if (m_state == State::kData) {
                // A file's data may span many calls, and one call may hold the end of one file and
                // the start of the next record. With m_left 10 and size 25, 10 bytes are written
                // and the other 15 go round the loop as the next record's header.
                const size_t piece = m_left < size ? static_cast<size_t>(m_left) : size;
                if (!WriteData(data, piece)) return false;
                data += piece;
                size -= piece;
                m_left -= piece;
                if (m_left == 0 && !EndFile()) return false;
                continue;
            }
            // A header part: gather m_want bytes.
            const size_t piece = m_want - m_gathered.size() < size ? m_want - m_gathered.size() : size;
            m_gathered.append(reinterpret_cast<const char*>(data), piece);
            data += piece;
            size -= piece;
            if (m_gathered.size() == m_want && !Gathered()) return false;
        }
        return true;
    }

    bool Finished() const { return m_state == State::kAfterEnd; }

private:
    enum class State { kHead, kName, kSize, kData, kAfterEnd };

    // Acts on a complete header part and chooses the next. A file goes through kHead, kName and
    // kSize to kData, a folder from kName straight back to kHead. Expect empties m_gathered, so
    // whatever is needed from it must be taken out first.
    bool Gathered() {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_gathered.data());
        switch (m_state) {
            case State::kHead: {
                m_kind = bytes[0];
                const size_t length = static_cast<size_t>(GetLittleEndian(bytes + 1, 2));
                if (m_kind == kEnd) {
                    // The end record consists of its head alone and so has to give a zero name
                    // length.
                    if (length != 0) return Damaged();
                    m_state = State::kAfterEnd;
                    return true;
                }
                if ((m_kind != kFolder && m_kind != kFile) || length == 0 || length > kMaxNameBytes)
                    return Damaged();
                return Expect(State::kName, length);
            }
            case State::kName: {
                // The name is checked before it is joined to the folder, since the path built here
                // is used as it stands to create things.
                if (!IsSafeRecordName(m_gathered)) return Damaged();
                m_path = m_folder + L"\\" + platform::Wide(m_gathered);
                if (m_kind == kFolder) return MakeFolder() && Expect(State::kHead, 3);
                return Expect(State::kSize, 8);
            }
            case State::kSize:
                m_left = GetLittleEndian(bytes, 8);
                return StartFile();
            default:
                return Damaged();
        }
    }

    // Returns true so that a state can end with it in one expression.
    bool Expect(State state, size_t bytes) {
        m_state = state;
        m_want = bytes;
        m_gathered.clear();
        return true;
    }

    bool MakeFolder() {
        if (!CreateDirectoryW(m_path.c_str(), nullptr)) {
            // Saved before GetFileAttributesW, which may overwrite the last error.
            const DWORD error = GetLastError();
            const DWORD attributes = GetFileAttributesW(m_path.c_str());
            // Only a plain folder that was there already will do (-extract
            // into a folder unpacked before).
            if (error != ERROR_ALREADY_EXISTS || attributes == INVALID_FILE_ATTRIBUTES ||
                (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                return WriteFailed(error);
        }
        // A folder that was already there is counted too.
        ++m_outcome->folders;
        return true;
    }

    bool StartFile() {
        m_file.reset(CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr,
                                 m_replace ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!m_file) return WriteFailed(GetLastError());
        // An empty file has no data to wait for: it is closed at once, and the next byte belongs
        // to a new record.
        if (m_left == 0) return EndFile();
        m_state = State::kData;
        return true;
    }

    bool WriteData(const uint8_t* data, size_t size) {
        DWORD written = 0;
        if (!WriteFile(m_file.get(), data, static_cast<DWORD>(size), &written, nullptr) || written != size)
            return WriteFailed(GetLastError());
        return true;
    }

    bool EndFile() {
        // Closing is where a full disk may show itself on some file systems.
        if (!CloseHandle(m_file.release())) return WriteFailed(GetLastError());
        ++m_outcome->files;
        return Expect(State::kHead, 3);
    }

    bool Damaged() {
        m_outcome->result = UnpackResult::kDamaged;
        return false;
    }

    bool WriteFailed(DWORD error) {
        m_outcome->result = UnpackResult::kWriteFailed;
        m_outcome->error = error;
        // m_path still names the current record's folder or file, whichever step failed.
        m_outcome->path = m_path;
        return false;
    }

    const std::wstring m_folder;
    const bool m_replace;
    UnpackOutcome* const m_outcome;
    State m_state = State::kHead;
    // A head is one kind byte and two length bytes, matching the initial state kHead.
    size_t m_want = 3;
    std::string m_gathered;
    uint8_t m_kind = kEnd;
    std::wstring m_path;
    // Data bytes of the current file still to come.
    uint64_t m_left = 0;
    platform::KernelHandle m_file;
};

}  // namespace

bool IsSafeRecordName(const std::string& name) {
    if (name.empty() || !platform::IsUtf8(name)) return false;
    size_t start = 0;
    // The test is <= so that a trailing separator is caught: for "a\" the second round starts at
    // 2, the name's size, finds an empty part and refuses it. Without a trailing separator, start
    // ends one past the size.
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        // Unsigned, so that the bytes of multi-byte UTF-8 characters count as 0x80 and up instead
        // of negative values below 0x20.
        for (unsigned char c : part)
            if (c < 0x20 || strchr("/:*?\"<>|", c) != nullptr) return false;
        start = end + 1;
    }
    return true;
}

UnpackOutcome UnpackPayload(HANDLE file, const PayloadPlace& place, const std::wstring& folder,
                            bool replaceExisting, const UnpackProgress& progress) {
    UnpackOutcome outcome;
    const uint64_t payloadSize = place.trailer.payloadSize;
    uint8_t header[kPayloadHeaderSize];
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(place.offset);
    DWORD got = 0;
    // Tested first because the header size is subtracted from payloadSize further down, which
    // would wrap for a shorter payload.
    if (payloadSize < kPayloadHeaderSize) {
        outcome.result = UnpackResult::kDamaged;
        return outcome;
    }
    // The position is set afresh, as hashing the payload leaves the file pointer elsewhere. The
    // reads in the loop carry on from the end of this header.
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
        !ReadFile(file, header, sizeof header, &got, nullptr) || got != sizeof header) {
        outcome.result = UnpackResult::kReadFailed;
        outcome.error = GetLastError();
        return outcome;
    }
    CLzmaProps props;
    const uint64_t total = GetLittleEndian(header + kLzmaPropsSize, 8);
    Decoder decoder;
    // The dictionary size comes from the file, so it is held to kMaxDictionary before any memory
    // of that size is requested.
    if (LzmaProps_Decode(&props, header, kLzmaPropsSize) != SZ_OK || props.dicSize > kMaxDictionary ||
        LzmaDec_Allocate(decoder.get(), header, kLzmaPropsSize, &g_lzmaAlloc) != SZ_OK) {
        outcome.result = UnpackResult::kDamaged;
        return outcome;
    }
    LzmaDec_Init(decoder.get());
    CLzmaDec* state = decoder.get();

    RecordSink sink(folder, replaceExisting, &outcome);
    std::vector<uint8_t> input(256u << 10);
    uint64_t compressedLeft = payloadSize - kPayloadHeaderSize;
    size_t inPos = 0, inSize = 0;
    uint64_t unpackedLeft = total;
    progress.Advance(0, total);
    while (unpackedLeft > 0) {
        // Refilled only once the input is used up: the decoder can stop at a full window with
        // input left, which the next round continues from.
        if (inPos == inSize && compressedLeft > 0) {
            const DWORD want = compressedLeft < input.size() ? static_cast<DWORD>(compressedLeft)
                                                             : static_cast<DWORD>(input.size());
            if (!ReadFile(file, input.data(), want, &got, nullptr) || got != want) {
                outcome.result = UnpackResult::kReadFailed;
                outcome.error = GetLastError();
                return outcome;
            }
            inPos = 0;
            inSize = got;
            compressedLeft -= got;
        }
        // The decoder doesn't wrap its window by itself. Starting again at 0 is possible because
        // the sink has already taken the bytes about to be overwritten.
        if (state->dicPos == state->dicBufSize) state->dicPos = 0;
        const SizeT before = state->dicPos;
        SizeT limit = state->dicBufSize;
        ELzmaFinishMode finish = LZMA_FINISH_ANY;
        // The last stretch stops exactly at the announced size. With a window of 65536, before at
        // 60000 and 3000 bytes left, limit becomes 63000 and the decoder is told to finish there;
        // with 100000 left it runs to 65536 and may stop anywhere.
        if (limit - before >= unpackedLeft) {
            limit = before + static_cast<SizeT>(unpackedLeft);
            finish = LZMA_FINISH_END;
        }
        SizeT inLength = inSize - inPos;
        ELzmaStatus status;
        // inLength goes in as the bytes available and comes back as the bytes consumed.
        const SRes result = LzmaDec_DecodeToDic(state, limit, input.data() + inPos, &inLength, finish, &status);
        inPos += inLength;
        const SizeT produced = state->dicPos - before;
        if (result != SZ_OK) {
            outcome.result = UnpackResult::kDamaged;
            return outcome;
        }
        if (!sink.Take(state->dic + before, produced)) return outcome;
        unpackedLeft -= produced;
        progress.Advance(total - unpackedLeft, total);
        // No progress with the input used up: the stream ends too early.
        if (produced == 0 && inLength == 0 && inPos == inSize && compressedLeft == 0 && unpackedLeft > 0) {
            outcome.result = UnpackResult::kDamaged;
            return outcome;
        }
    }
    // Reaching the announced size isn't enough, the end record must have come as well. A total of
    // 0 skips the loop and ends here as damaged.
    if (!sink.Finished()) outcome.result = UnpackResult::kDamaged;
    return outcome;
}

}  // namespace bundle
