/*
 * Reads and writes zip archives through libzip and reports failures as a null or false result with
 * a text. Open lists the entries once, and Read later finds an entry by its index in the same open
 * archive, so pass it entries of that same reader. Write builds a whole archive in one call, whose
 * data libzip fetches when the archive is closed.
 */
#include "platform/archive/Zip.h"

#include <sys/stat.h>
#include <zip.h>

#include <array>

namespace archive {

namespace {
// A failed zip_open leaves no archive to ask for a message, so the text is made from its code. It
// is copied before zip_error_fini releases the error.
std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}
}  // namespace

struct ZipReader::Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        // Discarding closes the archive without writing anything back.
        if (zip != nullptr) zip_discard(zip);
    }
};

ZipReader::ZipReader(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
ZipReader::~ZipReader() = default;

std::unique_ptr<ZipReader> ZipReader::Open(const std::string& path, const std::string& password, std::string& error) {
    int code = 0;
    auto archive = std::make_unique<Archive>();
    archive->zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive->zip == nullptr) {
        error = "Cannot open archive " + path + ": " + ErrorText(code);
        return nullptr;
    }
    if (!password.empty() && zip_set_default_password(archive->zip, password.c_str()) != 0) {
        error = std::string("Cannot set the archive password: ") + zip_strerror(archive->zip);
        return nullptr;
    }
    // The reader owns the archive from here on, so an early return below also closes it.
    std::unique_ptr<ZipReader> reader(new ZipReader(std::move(archive)));
    zip_t* zip = reader->archive_->zip;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const auto index = static_cast<zip_uint64_t>(i);
        if (zip_stat_index(zip, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
            error = std::string("Cannot read archive entry: ") + zip_strerror(zip);
            return nullptr;
        }
        ZipEntry entry;
        entry.index = index;
        entry.name = stat.name;
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        // This is merely what the archive claims, or 0 when it states nothing; Read therefore
        // counts the real bytes itself.
        entry.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
            // Entries made on Unix keep their file mode in the upper 16 bits: 0xA1FF0000 gives
            // 0xA1FF, octal 120777, a symbolic link.
            const auto mode = static_cast<mode_t>(attributes >> 16);
            entry.isSymlink = S_ISLNK(mode);
            if (S_ISDIR(mode)) entry.isDirectory = true;
        }
        reader->entries_.push_back(std::move(entry));
    }
    return reader;
}

bool ZipReader::Read(const ZipEntry& entry, uint64_t maxBytes, const std::function<bool(const char*, size_t)>& sink,
                     std::string& error) const {
    zip_file_t* file = zip_fopen_index(archive_->zip, entry.index, 0);
    if (file == nullptr) {
        error = "Cannot read " + entry.name + ": " + zip_strerror(archive_->zip);
        return false;
    }
    std::array<char, kBufferSize> buffer;
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            error = "Cannot read " + entry.name + ": " + zip_file_strerror(file);
            ok = false;
            break;
        }
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        // Tested before the sink gets the chunk, so the sink never receives more than maxBytes.
        // With a limit of 5000, a chunk of 4096 passes and a following one of 905 is refused, but
        // the first has already been delivered.
        if (total > maxBytes) {
            error = "Entry " + entry.name + " is larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
            break;
        }
        if (!sink(buffer.data(), static_cast<size_t>(n))) {
            error = "Cannot write " + entry.name;
            ok = false;
            break;
        }
    }
    // The file is closed on failure too, but an earlier error text is not overwritten.
    if (zip_fclose(file) != 0 && ok) {
        error = "Cannot read " + entry.name + " to its end";
        ok = false;
    }
    return ok;
}

bool ZipWriter::Write(const std::string& path, const std::vector<File>& files, std::string& error) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr) {
        error = "Cannot create archive " + path + ": " + ErrorText(code);
        return false;
    }
    for (const auto& file : files) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it during zip_close,
        // so the files must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, file.data.data(), file.data.size(), 0);
        zip_int64_t index = source == nullptr ? -1 : zip_file_add(zip, file.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source only when adding succeeds; after a failure it must
            // be freed here.
            if (source != nullptr) zip_source_free(source);
            error = std::string("Cannot add ") + file.name + ": " + zip_strerror(zip);
            zip_discard(zip);
            return false;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (file.store) zip_set_file_compression(zip, at, ZIP_CM_STORE, 0);
        if (file.symlink)
            zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    if (zip_close(zip) != 0) {
        error = std::string("Cannot write archive ") + path + ": " + zip_strerror(zip);
        // A failed zip_close leaves the archive open, so it still has to be discarded, after its
        // error text was read.
        zip_discard(zip);
        return false;
    }
    return true;
}

}  // namespace archive
