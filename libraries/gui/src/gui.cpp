// The client library's translation units live in the sub-folders of src/; this
// one keeps the library linkable while they arrive.
namespace winvyx_gui {
int linkAnchor = 0;
}
