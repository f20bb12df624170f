/*
 * Serves ioctls on testbed device nodes through one umockdev ioctl object. For each request,
 * IoctlCall exposes the argument and any memory its pointer members reach, the bound function
 * answers, and the client is completed with the result. The function, the connected clients and
 * their lock sit in a Binding. The IoctlHandler and each signal connection share the Binding, so
 * the callbacks can reach it for as long as a connection holds its reference. Clients are recorded
 * as they connect and pruned once they no longer report being connected.
 */
#include "ioctl_handler.h"

#include "testbed.h"

#include <umockdev.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <mutex>
#include <sys/ioctl.h>
#include <utility>

namespace sim {

namespace {

// The message is copied before the GError is freed. A null error yields "unknown error".
[[noreturn]] void throw_gerror(const std::string &what, GError *error) {
    std::string message = what + ": " + (error != nullptr ? error->message : "unknown error");
    g_clear_error(&error);
    throw std::runtime_error(message);
}

} // namespace

IoctlCall::IoctlCall(UMockdevIoctlClient *client)
    : request_(umockdev_ioctl_client_get_request(client)), client_(client) {
    // _IOC_SIZE is the argument size encoded in the request number. A request of size 0 has no
    // argument structure and leaves argument_ null.
    std::size_t size = _IOC_SIZE(request_);
    if (size == 0)
        return;
    GError *error = nullptr;
    // argument_ holds the caller's argument of exactly that size. It is owned here and
    // unreferenced in the destructor.
    argument_ = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
    if (argument_ == nullptr)
        throw_gerror("cannot reach the argument", error);
    argument_bytes_ = {argument_->data, static_cast<std::size_t>(argument_->data_len)};
}

IoctlCall::~IoctlCall() {
    // Each block resolved during the call was kept in pointees_, so the spans handed out stay
    // valid until the call is destroyed.
    for (UMockdevIoctlData *data : pointees_)
        g_object_unref(data);
    if (argument_ != nullptr)
        g_object_unref(argument_);
}

std::string IoctlCall::devnode() const {
    return umockdev_ioctl_client_get_devnode(client_);
}

std::span<std::uint8_t> IoctlCall::pointee(std::size_t offset, std::size_t length) {
    // Checks that a pointer-sized member fits at offset inside the argument before resolving it.
    // For snd_ctl_elem_list, the offset is that of pids.
    range(offset, sizeof(void *));
    return resolve(argument_, offset, length);
}

std::span<std::uint8_t> IoctlCall::pointee(std::span<std::uint8_t> block, std::size_t offset,
                                           std::size_t length) {
    // Finds the resolved block that contains the span, then resolves the pointer member at the
    // span's position in that block plus offset.
    for (UMockdevIoctlData *data : pointees_) {
        std::span<std::uint8_t> whole(data->data, static_cast<std::size_t>(data->data_len));
        if (block.data() < whole.data() ||
            block.data() + block.size() > whole.data() + whole.size())
            continue;
        // The member must fit inside the span: a 16-byte block with offset 12 fails on a 64-bit
        // build, because 8 bytes do not fit in the 4 left.
        if (offset > block.size() || sizeof(void *) > block.size() - offset)
            throw std::runtime_error("pointer member beyond the block");
        return resolve(data, static_cast<std::size_t>(block.data() - whole.data()) + offset,
                       length);
    }
    throw std::runtime_error("the block was not answered by pointee()");
}

std::span<std::uint8_t> IoctlCall::resolve(UMockdevIoctlData *parent, std::size_t offset,
                                           std::size_t length) {
    GError *error = nullptr;
    UMockdevIoctlData *data = umockdev_ioctl_data_resolve(parent, offset, length, &error);
    if (data == nullptr)
        throw_gerror("cannot reach the memory an argument member points to", error);
    pointees_.push_back(data);
    return {data->data, static_cast<std::size_t>(data->data_len)};
}

std::span<std::uint8_t> IoctlCall::range(std::size_t offset, std::size_t length) {
    // Each comparison is written to avoid overflow: offset is checked first, then length against
    // what remains. With 16 bytes, offset 12 and length 8 fail.
    if (offset > argument_bytes_.size() || length > argument_bytes_.size() - offset)
        throw std::runtime_error("argument too short");
    return argument_bytes_.subspan(offset, length);
}

// What the signal handlers share with the IoctlHandler; each connection holds a reference, so
// it lives as long as the umockdev object may call them.
struct IoctlHandler::Binding {
    explicit Binding(IoctlFunction f) : function(std::move(f)) {}
    // Drops the reference taken for each client once the last holder of the binding lets it go.
    ~Binding() {
        for (UMockdevIoctlClient *client : clients)
            g_object_unref(client);
    }

    IoctlFunction function;
    std::mutex mutex;
    std::vector<UMockdevIoctlClient *> clients;
};

void IoctlHandler::BaseUnref::operator()(UMockdevIoctlBase *base) const {
    g_object_unref(base);
}

namespace {

using SharedBinding = std::shared_ptr<void>;

// Deleting the heap-held shared_ptr drops this connection's share of the binding.
void release_binding(gpointer data, GClosure *) {
    std::unique_ptr<SharedBinding> released(static_cast<SharedBinding *>(data));
}

void report_failure(UMockdevIoctlClient *client, const char *what) {
    std::fprintf(stderr, "sim: %s: request 0x%lx: %s\n", umockdev_ioctl_client_get_devnode(client),
                 umockdev_ioctl_client_get_request(client), what);
}

} // namespace

// Answers within the handler: umockdev copies back the changed argument on completion.
int IoctlHandler::on_handle_ioctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *data) {
    // data is the SharedBinding this connection was given, so the Binding is reached through the
    // pointer it stores.
    auto &binding = *static_cast<Binding *>(static_cast<SharedBinding *>(data)->get());
    try {
        // Any exception while reaching memory or answering ends below with -1 and EFAULT, so the
        // client is always completed and the caller's ioctl returns.
        IoctlCall call(client);
        IoctlReply reply = binding.function(call);
        umockdev_ioctl_client_complete(client, reply.result, reply.error);
        // TRUE tells umockdev the request was handled.
        return TRUE;
    } catch (const std::exception &error) {
        report_failure(client, error.what());
    } catch (...) {
        report_failure(client, "unknown exception");
    }
    umockdev_ioctl_client_complete(client, -1, EFAULT);
    return TRUE;
}

void IoctlHandler::on_client_connected(UMockdevIoctlBase *, UMockdevIoctlClient *client,
                                       void *data) {
    auto &binding = *static_cast<Binding *>(static_cast<SharedBinding *>(data)->get());
    // The lock guards clients against open_clients() pruning the same list at the same time.
    std::lock_guard lock(binding.mutex);
    // A reference is kept so the client can still be asked whether it is connected after umockdev
    // lets it go.
    binding.clients.push_back(UMOCKDEV_IOCTL_CLIENT(g_object_ref(client)));
}

IoctlHandler::IoctlHandler(Testbed &testbed, std::vector<std::string> devnodes,
                           IoctlFunction function)
    : testbed_(testbed), devnodes_(std::move(devnodes)), base_(umockdev_ioctl_base_new()),
      binding_(std::make_shared<Binding>(std::move(function))) {
    // Both signals are connected before any node is attached, so no request can arrive before a
    // handler is in place.
    connect("handle-ioctl", G_CALLBACK(on_handle_ioctl));
    connect("client-connected", G_CALLBACK(on_client_connected));
    for (std::size_t i = 0; i < devnodes_.size(); ++i) {
        GError *error = nullptr;
        if (umockdev_testbed_attach_ioctl(testbed_.get(), devnodes_[i].c_str(), base_.get(),
                                          &error))
            continue;
        // Only the nodes attached before the failing one are detached: detach(i) walks indices 0
        // to i-1.
        detach(i);
        throw_gerror("sim: cannot attach a handler to " + devnodes_[i], error);
    }
}

IoctlHandler::~IoctlHandler() {
    // Detaches every node. The Binding itself lives on while any connection still holds a
    // reference.
    detach(devnodes_.size());
}

// Each connection holds its own reference to the binding, dropped when umockdev releases it.
void IoctlHandler::connect(const char *signal, GCallback callback) {
    // The unique_ptr gives up its pointer only when glib takes it, and release_binding deletes it
    // when the connection is released.
    auto reference = std::make_unique<SharedBinding>(binding_);
    g_signal_connect_data(base_.get(), signal, callback, reference.release(), release_binding,
                          GConnectFlags(0));
}

void IoctlHandler::detach(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        GError *error = nullptr;
        // A failed detach is only reported, because this also runs from the destructor and must
        // not throw.
        if (umockdev_testbed_detach_ioctl(testbed_.get(), devnodes_[i].c_str(), &error))
            continue;
        std::fprintf(stderr, "sim: cannot detach the handler of %s: %s\n", devnodes_[i].c_str(),
                     error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
    }
}

// umockdev 0.17.16 emits neither "client-vanished" nor a notification of "connected" when a
// descriptor is closed, but the property itself turns false: count the clients by it.
int IoctlHandler::open_clients() const {
    std::lock_guard lock(binding_->mutex);
    // Disconnected clients are unreferenced and dropped under the lock. With 3 recorded clients of
    // which 1 has closed, 2 is returned.
    std::erase_if(binding_->clients, [](UMockdevIoctlClient *client) {
        if (umockdev_ioctl_client_get_connected(client))
            return false;
        g_object_unref(client);
        return true;
    });
    return static_cast<int>(binding_->clients.size());
}

} // namespace sim
