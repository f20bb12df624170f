// Serving the ioctls of testbed device nodes with functions of ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace sim {

class Testbed;

// The answer to one request: the ioctl's return value and, when that is -1, the errno.
struct IoctlReply {
    long result = 0;
    int error = 0;

    static IoctlReply success(long result = 0) { return {result, 0}; }
    static IoctlReply failure(int error) { return {-1, error}; }
};

// One request being handled. The argument is the caller's memory as umockdev hands it over:
// changes made here are copied back to the caller when the request is answered.
class IoctlCall {
  public:
    explicit IoctlCall(UMockdevIoctlClient *client);
    ~IoctlCall();
    IoctlCall(const IoctlCall &) = delete;
    IoctlCall &operator=(const IoctlCall &) = delete;

    unsigned long request() const { return request_; }
    std::string devnode() const;
    // The descriptor the request came on (one for each open).
    UMockdevIoctlClient *client() const { return client_; }

    // The argument's _IOC_SIZE(request) bytes; empty when the request carries no size.
    std::span<std::uint8_t> argument() { return argument_bytes_; }

    // The caller's memory that the pointer member at `offset` of the argument points to,
    // `length` bytes. Throws std::runtime_error when it cannot be reached.
    std::span<std::uint8_t> pointee(std::size_t offset, std::size_t length);
    // The same for a pointer member inside memory that an earlier pointee() answered (an array
    // of structs that hold pointers): `block` is that memory or a part of it.
    std::span<std::uint8_t> pointee(std::span<std::uint8_t> block, std::size_t offset,
                                    std::size_t length);

    // A copy of a value of the argument at `offset`, and storing one there.
    template <class T> T load(std::size_t offset = 0) {
        T value;
        std::memcpy(&value, range(offset, sizeof value).data(), sizeof value);
        return value;
    }
    template <class T> void store(const T &value, std::size_t offset = 0) {
        std::memcpy(range(offset, sizeof value).data(), &value, sizeof value);
    }

  private:
    std::span<std::uint8_t> range(std::size_t offset, std::size_t length);
    std::span<std::uint8_t> resolve(UMockdevIoctlData *parent, std::size_t offset,
                                    std::size_t length);

    unsigned long request_;
    UMockdevIoctlClient *client_;
    UMockdevIoctlData *argument_ = nullptr;
    std::span<std::uint8_t> argument_bytes_;
    std::vector<UMockdevIoctlData *> pointees_;
};

// Handles one request; runs on umockdev's worker thread, so the state it shares with the test
// needs a lock. An exception thrown by it is printed and fails the request with EFAULT.
using IoctlFunction = std::function<IoctlReply(IoctlCall &)>;

// Attaches a function of ours to device nodes of a testbed ("/dev/radio0", ...): every ioctl a
// process under the preload issues on them is answered by it. Must be destroyed before the
// testbed, after every descriptor on the nodes is closed.
class IoctlHandler {
  public:
    IoctlHandler(Testbed &testbed, std::vector<std::string> devnodes, IoctlFunction function);
    ~IoctlHandler();
    IoctlHandler(const IoctlHandler &) = delete;
    IoctlHandler &operator=(const IoctlHandler &) = delete;

    // How many descriptors are open on the nodes now (each open is one client; a closed one
    // is noticed within a few milliseconds).
    int open_clients() const;

  private:
    struct Binding;
    struct BaseUnref {
        void operator()(UMockdevIoctlBase *base) const;
    };

    static int on_handle_ioctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *data);
    static void on_client_connected(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *data);
    void connect(const char *signal, void (*callback)());
    void detach(std::size_t count);

    Testbed &testbed_;
    std::vector<std::string> devnodes_;
    std::unique_ptr<UMockdevIoctlBase, BaseUnref> base_;
    std::shared_ptr<Binding> binding_;
};

} // namespace sim
