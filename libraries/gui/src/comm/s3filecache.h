#pragma once

// Files the server sent with a checksum, kept compressed in the temporary folder
// for one run, so the same file need not travel again. Least recently used out.

#include <core/s3string.h>

#include <QCache>

struct s3FileTransferSettings
{
    int blockSizeBytes = 524288;
    int cacheSizeMB = 5;
    // Corrects values out of range: a block below 1024 bytes, a negative cache.
    static s3FileTransferSettings fromValues(int blockSizeBytes, int cacheSizeMB);
    // Read once from group "winvyx" of the main ini file.
    static const s3FileTransferSettings& instance();
};

class s3FileCacheEntry
{
public:
    s3FileCacheEntry(const s3String& path, int size) : m_path(path), m_size(size) {}
    // Deletes the cache file with the entry.
    ~s3FileCacheEntry();
    s3String m_path;
    int m_size;
};

class s3FileCache
{
public:
    s3FileCache(const s3String& dir, int maxBytes);
    // The cache of the current temporary folder (main thread only); a new,
    // empty one once that folder has changed.
    static s3FileCache* instance();

    void save(const s3String& sourcePath, const s3String& checksum);
    bool pick(const s3String& checksum, const s3String& targetPath);
    bool contains(const s3String& checksum) const { return m_cache.contains(checksum); }
    int totalCost() const { return m_cache.totalCost(); }

private:
    QCache<s3String, s3FileCacheEntry> m_cache;
    s3String m_dir;
};
