#pragma once
// A register link of the tests' own: a register map, a script of failures and a log of the
// requests, with a hook that runs inside a request as the events of a real wait would.
#include "platform/smrx/rtu.h"
#include "testtools/frame/registerlink.h"
#include "tests/testtools/requests.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace testtoolstest {

struct Request {
    enum Kind { Read, Write, WriteMany } kind;
    int slave;
    int first; // as the register's 16-bit pattern read unsigned
    int count;
    std::vector<int16_t> values;
};

class ScriptedLink : public testtools::RegisterLink {
public:
    std::map<int, int16_t> registers;
    // Result code of request i (from 0) when listed; 0 otherwise.
    std::map<size_t, int16_t> failures;
    // Registers whose reads time out, whenever they are asked for.
    std::set<int> failingReads;
    int16_t openStatus = 0;
    std::function<void()> duringRequest;
    std::vector<Request> log;

    void setCommPort(int16_t p) override { port = p; }
    void setSettings(const QString& s) override { settings = s; }
    void setReplyTimeout(int32_t ms) override { replyTimeout = ms; }
    bool PortOpen() const override { return open; }
    void setPortOpen(bool o) override { open = o && openStatus == 0; }
    int16_t LastError() const override { return openStatus; }

    int16_t ReadRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data) override
    {
        int16_t status = request({Request::Read, slave, uint16_t(first), count, {}});
        if (status == 0 && open && failingReads.count(uint16_t(first)) != 0)
            status = smrx::ErrTimeout;
        if (status == 0)
            for (int i = 0; i < count; ++i)
                data[i] = registers[uint16_t(first) + i];
        return status;
    }
    int16_t WriteRegister(int16_t slave, int16_t reg, int16_t value) override
    {
        const int16_t status = request({Request::Write, slave, uint16_t(reg), 1, {value}});
        if (status == 0)
            registers[uint16_t(reg)] = value;
        return status;
    }
    int16_t WriteRegisters(int16_t slave, int16_t first, int16_t count, const int16_t* data) override
    {
        const int16_t status = request({Request::WriteMany, slave, uint16_t(first), count, std::vector<int16_t>(data, data + count)});
        if (status == 0)
            for (int i = 0; i < count; ++i)
                registers[uint16_t(first) + i] = data[i];
        return status;
    }

    // The registers read and written, in order.
    std::vector<int> firstRegisters() const
    {
        std::vector<int> out;
        for (const Request& r : log)
            out.push_back(r.first);
        return out;
    }

    // The requests from the index from on, as the controller would see them.
    std::vector<Req> requests(size_t from = 0) const
    {
        std::vector<Req> out;
        for (size_t i = from; i < log.size(); ++i) {
            const Request& r = log[i];
            out.push_back({r.kind == Request::Read ? 3 : r.kind == Request::Write ? 6 : 16, r.first, r.count});
        }
        return out;
    }

    int16_t port = 0;
    QString settings;
    int32_t replyTimeout = 0;
    bool open = false;

private:
    int16_t request(Request r)
    {
        if (!open)
            return smrx::ErrPortNotOpen;
        const size_t index = log.size();
        log.push_back(std::move(r));
        if (duringRequest)
            duringRequest();
        const auto f = failures.find(index);
        return f == failures.end() ? int16_t(0) : f->second;
    }
};

} // namespace testtoolstest
