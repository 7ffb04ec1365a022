/*
 * Fills an ID_2 from an ID and carries a map of V values over the wire and into the trace. The
 * writer puts an optional type header, the number of entries and then key and value of each entry;
 * the reader takes the parts in exactly this order, so both have to change together. The reader
 * stops with false at the first part it cannot read.
 */
#include <shared/rpapplux_s_i.h>

void s3IdToId2(ID_2& id2, const ID& id)
{
    // The mandatory mark is not taken from id: it is switched off, whatever id2 held before.
    id2.setValue(id.value())
        .setTipText(id.tipText())
        .setTextColor(id.textColor())
        .setBkgndColor(id.bkgndColor())
        .setReadOnly(id.readOnly())
        .setMandatory(false);
}

void vpk_put_s3SoVariantHash(vpk_cursor* b, const s3SoVariantHash& map, bool withHeader)
{
    if (withHeader) {
        vpk_put_typeinfo(b, VPK_TYPE_MAP);
        vpk_put_typeName(b, s3String(V::wireName));
    }
    vpk_put_int(b, map.size(), false);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        vpk_put_string(b, it.key(), false);
        vpk_put_V(b, it.value(), false);
    }
}

bool vpk_get_s3SoVariantHash(vpk_cursor* b, s3SoVariantHash* map, bool withHeader)
{
    // The header is not detected, so both ends must agree on withHeader: a reader that expects
    // none would take the header's bytes for the count.
    if (withHeader && !(vpk_get_typeinfo(b, VPK_TYPE_MAP) && vpk_get_typeName(b, s3String(V::wireName))))
        return false;
    int count = 0;
    // The count comes from the peer, so it is checked against the smallest possible entry and its
    // memory is charged before anything is built. With pointers of 8 bytes, 1000 entries charge
    // 16000 bytes for the bucket table alone, on top of their nodes.
    if (!vpk_get_int(b, &count, false) ||
        !vpk_check_count(b, count, 1 + V::minWireSize, "vpk_get_s3SoVariantHash") ||
        // A hash node holds its link, hash, key and value in a block of its own;
        // the bucket table takes a pointer per node, twice while it grows.
        !vpk_charge(b, (vpk_heapBlock(qint64(2 * sizeof(void*) + sizeof(s3String) + sizeof(V))) + 2 * qint64(sizeof(void*))) * count,
                    "vpk_get_s3SoVariantHash"))
        return false;
    // Up to here a refused count leaves the caller's map as it was; a failure inside the loop
    // leaves the entries read so far.
    map->clear();
    for (int i = 0; i < count; ++i) {
        s3String key;
        V value;
        if (!vpk_get_string(b, &key, false) || !vpk_get_V(b, &value, false))
            return false;
        map->insert(key, value);
    }
    return true;
}

void vpk_trace_s3SoVariantHash(const s3SoVariantHash& map, const s3String& name, int width)
{
    if (!vpk_trace_arrays())
        return;
    vpk_trace_label(name, width);
    vpk_trace_braces(true, true);
    vpk_trace_int(map.size(), s3String("size"), 4);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        vpk_trace_braces(true, true);
        vpk_trace_string(it.key(), s3String("key"), 5);
        if (it.key() == "access_token") {
            // A token: only whether it is there.
            const V& v = it.value();
            vpk_trace_label(s3String("value"), 5);
            vpk_trace_braces(true, true);
            vpk_trace_secret(v.text(), s3String("text"), V::nameWidth);
            vpk_trace_int(v.number(), s3String("number"), V::nameWidth);
            vpk_trace_bool(v.flag(), s3String("flag"), V::nameWidth);
            vpk_trace_braces(false, true);
        } else {
            vpk_trace_V(it.value(), s3String("value"), 5);
        }
        vpk_trace_braces(false, true);
    }
    vpk_trace_braces(false, true);
}
