#pragma once
// ResLoaderObj: what one queued fetch gets.
#include <cstdint>
#include <string>

namespace resources {

class ResLoaderObj {
public:
    std::string _fullPath;        // address to request (server address or packaged-data path)
    std::string _subPath;         // identifies the file in the queue and in the server manifest
    uint8_t _prior = 0;           // higher is fetched first
    uint8_t _maxTryLoadNum = 0;   // attempts allowed; 0 = no limit
    std::string _suffix;          // appended to the sub-path for the stored file's name

    ResLoaderObj() = default;
    ResLoaderObj(std::string fullPath, std::string subPath, uint8_t prior, uint8_t maxTry, std::string suffix)
        : _fullPath(std::move(fullPath)), _subPath(std::move(subPath)), _prior(prior), _maxTryLoadNum(maxTry),
          _suffix(std::move(suffix)) {}
    ResLoaderObj(std::string fullPath, std::string subPath, std::string suffix)
        : ResLoaderObj(std::move(fullPath), std::move(subPath), 0, 0, std::move(suffix)) {}
    ResLoaderObj(std::string fullPath, std::string subPath, uint8_t prior, std::string suffix)
        : ResLoaderObj(std::move(fullPath), std::move(subPath), prior, 0, std::move(suffix)) {}

    std::string ToString() const {
        return "ResLoaderObj:[_fullPath:" + _fullPath + ",_subPath:" + _subPath + ",_prior:" + std::to_string(_prior) +
               ",_maxTryLoadNum:" + std::to_string(_maxTryLoadNum) + "]";
    }
};

}  // namespace resources
